// A node's console: the listener, the clients, the watcher's screen and keys.
#include "door/node_console.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/os.h"
#include "platform/retry.h"

namespace bourse::door {
namespace {

// Clients that have connected but not asked yet; the oldest goes for a new one.
constexpr size_t kMaxNewcomers = 4;
// Connections taken in at one pump; the rest wait for the next.
constexpr int kAcceptsPerPump = 8;
// Key bytes received and not yet read by the door; more are dropped.
constexpr size_t kMaxKeyBytes = 256;
// Chunks read from one client at one pump; the rest wait for the next.
constexpr int kChunksPerPump = 16;
// How long the end of the visit waits for a watcher to take its last screen.
constexpr auto kLastScreenWait = std::chrono::milliseconds(1000);

// What the visit could not do with nodes/, for the sysop.
std::string FolderProblem(const platform::PrivateFolder& folder, platform::Owner owner) {
  const std::string folderName = std::string(kNodesFolder) + "/";
  // Offer asks only when the folder is not Ready. The two states that break out share the closing
  // message, which gives the system's error text.
  switch (folder.state) {
    case platform::FolderState::NotAFolder:
      return folderName + " is a symbolic link or no folder";
    case platform::FolderState::NotOurs: {
      // Root makes it the game directory owner's; anyone else, their own.
      const uid_t user = geteuid() == 0 ? owner.uid : geteuid();
      const std::string name = platform::UserNameOf(user);
      return folderName + " " + HolderText(folder.st.st_uid, folder.st.st_mode) +
             ", and the door runs as " + platform::UserNameOf(geteuid()) +
             (user != geteuid() ? " for the game directory's owner " + name : "") +
             ": remove it, or give it to " + name;
    }
    case platform::FolderState::Ready:
    case platform::FolderState::Failed:
      break;
  }
  return folderName + " cannot be made or opened: " + std::strerror(folder.error);
}

platform::Owner GameDirectoryOwner() {
  struct stat st {};
  // When the current folder cannot be examined, the process's own user and group stand in as the
  // owner.
  if (stat(".", &st) != 0) return {geteuid(), getegid()};
  return {st.st_uid, st.st_gid};
}

}  // namespace

NodeConsole::Offered NodeConsole::Offer(int node, ConsoleParts parts, FactsSource facts) {
  const std::string noConsole = "Node " + std::to_string(node) + " has no console: ";
  if (node < 0 || node > kHighestNode) {
    return {nullptr, noConsole + "consoles are offered for nodes 0 to " +
                         std::to_string(kHighestNode) + "."};
  }
  // The owner is found first because both the folder and the socket are made for that user.
  const platform::Owner owner = GameDirectoryOwner();
  const platform::PrivateFolder folder = platform::MakePrivateFolder(kNodesFolder, owner);
  if (folder.state != platform::FolderState::Ready) {
    return {nullptr, noConsole + FolderProblem(folder, owner) + "."};
  }
  const std::string path = NodeSocketPath(node);
  platform::UnixListener::Result opened = platform::UnixListener::Open(path, owner);
  switch (opened.opened) {
    case platform::UnixListener::Opened::Listening:
      break;
    case platform::UnixListener::Opened::InUse:
      return {nullptr,
              noConsole + "a live visit holds " + path + " (give every line its own node number)."};
    case platform::UnixListener::Opened::Failed:
      return {nullptr, noConsole + path + " cannot be made: " + std::strerror(opened.error) + "."};
  }
  auto console = std::make_unique<NodeConsole>(node, parts, std::move(facts),
                                               std::move(*opened.listener), owner.uid);
  // The constructor has no result to return, so a console whose event set could not be made is
  // noticed here and given up.
  if (!console->events_.valid()) {
    return {nullptr,
            noConsole + "its connections cannot be watched: " + std::strerror(errno) + "."};
  }
  return {std::move(console), ""};
}

NodeConsole::NodeConsole(int node, ConsoleParts parts, FactsSource facts,
                         platform::UnixListener listener, uid_t gameOwner)
    : node_(node),
      gameOwner_(gameOwner),
      parts_(parts),
      facts_(std::move(facts)),
      listener_(std::move(listener)) {
  if (!events_.valid() || !events_.Add(listener_.fd(), platform::Interest::Read)) return;
  // The waiter gets only the event set's descriptor. Clients are later added to and removed from
  // the set, and the waiter need not hear of it.
  parts_.waiter.Watch(events_.fd());
  parts_.screen.SetMirror(this);
}

// Words the same rule that MayAttach applies, so the two must change together. With the door run
// by root in user 1000's directory it names root and user 1000; with the door run by user 1000 it
// names that user and root.
std::string RefusalToWatch(int node, uid_t doorUser, uid_t gameOwner) {
  std::string who = platform::UserNameOf(doorUser) + ", the user the door runs as,";
  if (doorUser != 0) {
    who += " or " + platform::UserNameOf(0);
  } else if (gameOwner != 0) {
    who += " or " + platform::UserNameOf(gameOwner) + ", the game directory's owner,";
  }
  return "Only " + who + " may watch node " + std::to_string(node) + ".";
}

bool NodeConsole::MayAttach(uid_t uid) const {
  // The game directory's owner may watch a visit root runs there: the socket is given to it.
  return uid == geteuid() || uid == 0 || (geteuid() == 0 && uid == gameOwner_);
}

NodeConsole::~NodeConsole() {
  // The waiter and the screen let go of the console before anything else, as both outlive it and
  // would otherwise keep pointing at it.
  parts_.waiter.Unwatch(events_.fd());
  parts_.screen.SetMirror(nullptr);
  if (!watcher_) return;
  // The last screen first (whole, when drawings were skipped), then the end.
  const auto end = std::chrono::steady_clock::now() + kLastScreenWait;
  // The queue must be empty before the drawing below, because Show skips a drawing while older
  // bytes still wait.
  if (!FlushBefore(watcher_->peer, end)) return;
  if (watcher_->behind) Show(parts_.screen.model(), 0);
  // Show may have dropped the watcher on a failed send, so it is looked for again before the Ended
  // frame is queued behind the last screen.
  if (watcher_ && Queue(watcher_->peer, EncodeFrame(FrameKind::Ended, ""))) {
    FlushBefore(watcher_->peer, end);
  }
}

bool NodeConsole::FlushBefore(Peer& peer, std::chrono::steady_clock::time_point end) {
  while (!peer.out.empty()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The time left is rounded up, so 0.4 ms still waits 1 ms instead of polling with no wait;
    // only at the deadline or past it does this give up.
    if (left.count() <= 0) return false;
    pollfd p{peer.fd.get(), POLLOUT, 0};
    const int r =
        platform::RetryOnInterrupt([&] { return poll(&p, 1, static_cast<int>(left.count())); });
    // Zero from poll means the time ran out, and a negative result that it failed. A Flush that
    // sends only part of the queue sends the loop round again with the time that remains.
    if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) || !Flush(peer)) return false;
  }
  return true;
}

// ---- The sysop's keys

platform::KeyText NodeConsole::Keys::ReadKey() {
  // The local keyboard is asked for anew at each call because it can change during the visit. The
  // sysop's own keys go first; the watcher's wait in their buffer until no local key is there.
  platform::KeyText key = console_.parts_.local().ReadKey();
  if (!key.empty()) {
    console_.lastFromWatcher_ = false;
    return key;
  }
  key = console_.WatcherKey();
  // An empty read leaves the flag alone, so it keeps telling where the last real key came from.
  if (!key.empty()) console_.lastFromWatcher_ = true;
  return key;
}

void NodeConsole::Keys::Pump() {
  console_.parts_.local().Pump();
  console_.Pump();
}

std::optional<platform::SteadyTime> NodeConsole::Keys::Deadline() const {
  std::optional<platform::SteadyTime> local = console_.parts_.local().Deadline();
  std::optional<platform::SteadyTime> watcher;
  if (console_.watcher_) watcher = console_.watcher_->decoder.Deadline();
  // The earlier deadline wins, so neither keyboard's pending key is served late. With only one of
  // them set that one is returned, and with none the result is empty.
  if (local && watcher) return std::min(*local, *watcher);
  return local ? local : watcher;
}

platform::KeyText NodeConsole::WatcherKey() {
  if (!watcher_) return {};
  Watcher& w = *watcher_;
  const platform::SteadyTime now = parts_.clock.Steady();
  // The decoder is asked before it is fed, so a key it can already give comes out ahead of the
  // newer bytes.
  if (auto key = w.decoder.Next(now)) return *key;
  // Only as many bytes as the decoder has room for are moved. The others stay in keyBytes for a
  // later call, so nothing is lost when a long burst arrives.
  const size_t room = std::min(w.decoder.Room(), w.keyBytes.size());
  if (room > 0) {
    w.decoder.Feed(std::string_view(w.keyBytes).substr(0, room), now);
    w.keyBytes.erase(0, room);
  }
  if (auto key = w.decoder.Next(now)) return *key;
  return {};
}

// ---- Clients

NodeFacts NodeConsole::Facts() const {
  // The visit supplies its facts, and the console then sets the fields it alone knows. Without a
  // watcher the watcher fields stay as the source gave them.
  NodeFacts f = facts_();
  f.version = kProtocolVersion;
  f.node = node_;
  if (watcher_) {
    f.watcher = watcher_->name;
    f.watcherTerminal = watcher_->terminal;
    f.watchedSince = watcher_->since;
  }
  return f;
}

std::string NodeConsole::NowText() const {
  return platform::TimeText(parts_.clock.Now()).substr(0, 5);
}

void NodeConsole::Pump() {
  bool arrivals = false;
  for (const platform::Readiness& ready : events_.ReadyNow()) {
    if (ready.fd == listener_.fd()) {
      arrivals = true;  // greeted after the others, with the facts as they are then
    } else if (watcher_ && ready.fd == watcher_->peer.fd.get()) {
      ServeWatcher(ready);
    } else {
      // Newcomers are looked up by descriptor, because their indexes shift whenever one is dropped
      // or promoted. A descriptor that is no longer held matches nothing and is passed over.
      auto it = std::find_if(newcomers_.begin(), newcomers_.end(),
                             [&](const Peer& p) { return p.fd.get() == ready.fd; });
      if (it != newcomers_.end()) {
        ServeNewcomer(static_cast<size_t>(it - newcomers_.begin()), ready);
      }
    }
  }
  // Accepting waits until the loop is done, so a descriptor number freed in the loop cannot pass
  // to a new client while older readiness is still being worked through.
  if (arrivals) AcceptAll();
}

void NodeConsole::AcceptAll() {
  for (int i = 0; i < kAcceptsPerPump; ++i) {
    platform::UniqueFd fd = listener_.Accept();
    if (!fd.valid()) return;
    Welcome(std::move(fd));
  }
}

void NodeConsole::Welcome(platform::UniqueFd fd) {
  // The credentials are read before fd is moved into the peer, as it is empty afterwards.
  const std::optional<platform::PeerCredentials> peerOf = platform::PeerOf(fd.get());
  Peer peer;
  peer.fd = std::move(fd);
  // The peer joins the event set even before it is known to be allowed, because Refuse goes
  // through Flush and Drop, which change and remove its entry there.
  if (!events_.Add(peer.fd.get(), platform::Interest::Read)) return;
  // A client whose user cannot be determined is refused like one who may not watch.
  if (!peerOf || !MayAttach(peerOf->uid)) {
    Refuse(peer, RefusalToWatch(node_, geteuid(), gameOwner_));
    return;
  }
  peer.uid = peerOf->uid;
  // The facts go out without being asked for, so a client that wants only those can read them and
  // leave. Only a watcher has to send a request.
  if (!Queue(peer, EncodeFrame(FrameKind::Info, EncodeFacts(Facts())))) {
    Drop(peer);
    return;
  }
  if (newcomers_.size() >= kMaxNewcomers) {
    // New clients are added at the back, so the front one has waited longest. With four waiting, a
    // fifth pushes out the first.
    Drop(newcomers_.front());
    newcomers_.erase(newcomers_.begin());
  }
  newcomers_.push_back(std::move(peer));
}

void NodeConsole::Refuse(Peer& peer, const std::string& text) {
  // Sent once, as far as the socket takes it; the connection closes straight after, and a refusal
  // is never waited for.
  Queue(peer, EncodeFrame(FrameKind::Refused, text));
  Drop(peer);
}

void NodeConsole::Drop(Peer& peer) {
  // Leaves the event set while the descriptor is still open; after the reset its number is gone
  // and could not be named for removal.
  events_.Remove(peer.fd.get());
  peer.fd.Reset();
}

// Never blocks. A false result only reports that the peer is gone: the caller must drop it, since
// this code does not know whether it is a newcomer or the watcher.
bool NodeConsole::Flush(Peer& peer) {
  while (!peer.out.empty()) {
    const ssize_t n = platform::RetryOnInterrupt([&] {
      // MSG_DONTWAIT keeps a slow reader from stalling the visit, and MSG_NOSIGNAL turns a closed
      // connection into an error instead of a SIGPIPE that would end the process.
      return send(peer.fd.get(), peer.out.data(), peer.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    });
    if (n > 0) {
      peer.out.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      return false;
    }
  }
  // Write readiness is asked for only while bytes remain. A socket with an empty queue is nearly
  // always writable and could keep waking a waiting visit for nothing.
  const bool want = !peer.out.empty();
  if (want != peer.wantsWrite) {
    events_.Change(peer.fd.get(),
                   want ? platform::Interest::ReadAndWrite : platform::Interest::Read);
    peer.wantsWrite = want;
  }
  return true;
}

bool NodeConsole::Queue(Peer& peer, const std::string& bytes) {
  // New bytes always go behind those still waiting, so frames leave whole and in order even when
  // the socket takes them in parts.
  peer.out += bytes;
  return Flush(peer);
}

void NodeConsole::ServeNewcomer(size_t index, const platform::Readiness& ready) {
  auto drop = [&] {
    Drop(newcomers_[index]);
    newcomers_.erase(newcomers_.begin() + static_cast<std::ptrdiff_t>(index));
  };
  // This reference into the vector ends with drop or Promote, both of which erase the entry, so
  // each call to them returns at once.
  Peer& peer = newcomers_[index];
  if (ready.writable && !Flush(peer)) return drop();
  for (int chunk = 0; ready.readable && chunk < kChunksPerPump; ++chunk) {
    const FrameReader::Intake intake = peer.in.FeedFrom(peer.fd.get());
    if (intake == FrameReader::Intake::Gone) return drop();
    if (intake == FrameReader::Intake::Empty) break;
    if (std::optional<Frame> frame = peer.in.Next()) {
      // A client's first request decides: to watch, or nothing more.
      if (frame->kind != FrameKind::Watch) return drop();
      return Promote(index, frame->payload);
    }
  }
  // A hang-up counts only after the reading, so a request that arrived together with it is still
  // taken.
  if (ready.hungUp) drop();
}

void NodeConsole::Promote(size_t index, const std::string& request) {
  // The peer is moved out before its entry is erased, and from here on it belongs to this
  // function: it is either refused or becomes the watcher.
  Peer peer = std::move(newcomers_[index]);
  newcomers_.erase(newcomers_.begin() + static_cast<std::ptrdiff_t>(index));
  if (watcher_) {
    std::string text = "Node " + std::to_string(node_) + " is watched by " + watcher_->name;
    if (!watcher_->terminal.empty()) text += " on " + watcher_->terminal;
    Refuse(peer, text + " since " + watcher_->since + ".");
    return;
  }
  const WatchRequest wants = DecodeWatchRequest(request);
  // The user is copied first because peer is moved in the same call that needs the name, and the
  // order in which arguments are evaluated is not fixed.
  const uid_t uid = peer.uid;
  watcher_.emplace(std::move(peer), platform::UserNameOf(uid), wants.terminal, NowText(),
                   wants.utf8);
  // The facts are gathered after the watcher is in place, so the Attached frame already carries
  // its name, terminal and starting time.
  if (!Queue(watcher_->peer, EncodeFrame(FrameKind::Attached, EncodeFacts(Facts())))) {
    DropWatcher();
    return;
  }
  // If part of the Attached frame still waits in the queue, Show only marks the watcher as behind,
  // and ServeWatcher draws the screen once the queue is empty.
  Show(parts_.screen.model(), 0);
}

// ---- The watcher

void NodeConsole::ServeWatcher(const platform::Readiness& ready) {
  Watcher& w = *watcher_;
  if (ready.writable) {
    if (!Flush(w.peer)) return DropWatcher();
    if (w.peer.out.empty() && w.behind) Show(parts_.screen.model(), 0);
    // Show drops the watcher when a send fails, and w would then refer to nothing.
    if (!watcher_) return;
  }
  for (int chunk = 0; ready.readable && chunk < kChunksPerPump; ++chunk) {
    const FrameReader::Intake intake = w.peer.in.FeedFrom(w.peer.fd.get());
    if (intake == FrameReader::Intake::Gone) return DropWatcher();
    if (intake == FrameReader::Intake::Empty) break;
    if (!TakeWatcherFrames()) return DropWatcher();
  }
  if (ready.hungUp) DropWatcher();
}

bool NodeConsole::TakeWatcherFrames() {
  Watcher& w = *watcher_;
  while (std::optional<Frame> frame = w.peer.in.Next()) {
    switch (frame->kind) {
      case FrameKind::Keys:
        // Since keyBytes grows only here, it never passes kMaxKeyBytes and the subtraction cannot
        // wrap. With 250 bytes held, six more are taken and the rest of the payload is dropped.
        w.keyBytes.append(frame->payload.substr(0, kMaxKeyBytes - w.keyBytes.size()));
        break;
      case FrameKind::Back:
        // A Back from a watcher that is not in a shell is ignored, so it cannot throw away waiting
        // keys.
        if (w.inShell) WatcherBack();
        break;
      case FrameKind::Watch:  // asked already
        break;
      case FrameKind::Info:
      case FrameKind::Refused:
      case FrameKind::Attached:
      case FrameKind::Screen:
      case FrameKind::Repaint:
      case FrameKind::Shell:
      case FrameKind::Ended:
        return false;  // the door's own words: no watcher sends them
    }
  }
  return true;
}

void NodeConsole::DropWatcher() {
  if (!watcher_) return;
  Drop(watcher_->peer);
  watcher_.reset();
  // With the watcher gone, the last key must no longer be reported as coming from it.
  lastFromWatcher_ = false;
}

void NodeConsole::Show(const platform::ScreenModel& model, int bells) {
  if (!watcher_) return;
  Watcher& w = *watcher_;
  if (w.inShell) return;  // its terminal is the shell's; drawn whole once it is back
  // The last drawing still waits in the queue: this one is skipped, and the
  // whole screen is drawn once the watcher has taken the queue.
  if (!w.peer.out.empty()) {
    // The skipped drawing's bells are not kept; the later full drawing is made without them.
    w.behind = true;
    return;
  }
  if (w.behind) {
    w.renderer.Invalidate();
    w.repaint = true;
    w.behind = false;
  }
  const std::string bytes = w.renderer.Render(model, bells);
  // Nothing to draw leaves the repaint flag set, so the next drawing that has bytes is still
  // announced as a repaint.
  if (bytes.empty()) return;
  // Only the first frame of a drawing may be a Repaint; any frames after it are plain Screen
  // frames that continue it.
  const FrameKind first = w.repaint ? FrameKind::Repaint : FrameKind::Screen;
  w.repaint = false;
  if (!Queue(w.peer, EncodeFrames(first, FrameKind::Screen, bytes))) DropWatcher();
}

bool NodeConsole::StartShellAtWatcher() {
  if (!watcher_) return false;
  if (!Queue(watcher_->peer, EncodeFrame(FrameKind::Shell, ""))) {
    DropWatcher();
    return false;
  }
  // Set only once the request is queued. Drawings queued earlier still go out ahead of the Shell
  // frame, and from here on Show sends nothing more.
  watcher_->inShell = true;
  return true;
}

void NodeConsole::WatcherBack() {
  Watcher& w = *watcher_;
  w.inShell = false;
  // Keys typed before the shell are stale now; the screen is drawn anew.
  w.keyBytes.clear();
  w.renderer.Invalidate();
  // Nothing is drawn here; the flag makes the next Show send the full screen as a Repaint.
  w.repaint = true;
}

void NodeConsole::AbandonShellAtWatcher() {
  // A watcher that is merely watching is left attached; only one in its shell is let go.
  if (!ShellAtWatcherRunning()) return;
  Queue(watcher_->peer, EncodeFrame(FrameKind::Ended, ""));  // as far as the socket takes it now
  DropWatcher();
}

}  // namespace bourse::door
