// A node's console: the sysop's screen and keys offered on the node's socket
// to a watcher on another terminal (`bourse WATCH N`), and the node's facts
// to whoever asks (`bourse WHO`). It owns the listener, the clients that have
// not yet asked for anything, and the one watcher: the watcher's renderer,
// its unsent bytes and its keys. Everything it listens on sits behind one
// descriptor in the visit's waiter, so listening costs a waiting visit
// nothing. Only this program's own user, the game directory's owner (when
// root runs the visit) or root may attach.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/watch_protocol.h"
#include "platform/clock.h"
#include "platform/event_set.h"
#include "platform/fd.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/local_screen.h"
#include "platform/terminal.h"
#include "platform/unix_socket.h"
#include "platform/waiter.h"

namespace bourse::door {

// What a user who may not watch is told: who may watch node `node` of a door
// that runs as `doorUser` in a game directory of `gameOwner`.
std::string RefusalToWatch(int node, uid_t doorUser, uid_t gameOwner);

// What the console runs on: the visit's own parts, which outlive it.
struct ConsoleParts {
  // The sysop's own keyboard as it is now (NoKeyboard without a terminal).
  std::function<platform::Keyboard&()> local;
  platform::LocalScreen& screen;
  platform::Waiter& waiter;
  const platform::Clock& clock;
};

// The visit's facts as the console tells them (the watcher fields are the console's own).
using FactsSource = std::function<NodeFacts()>;

class NodeConsole final : public platform::ScreenMirror {
 public:
  struct Offered;
  // Listens on the node's socket in the nodes/ folder of the current folder
  // (the game directory); what root makes there is given to the game
  // directory's owner. No console, and why, when the folder is not this
  // user's, another live visit holds the node, or the socket cannot be made:
  // the visit then goes on without.
  static Offered Offer(int node, ConsoleParts parts, FactsSource facts);
  NodeConsole(int node, ConsoleParts parts, FactsSource facts, platform::UnixListener listener,
              uid_t gameOwner);
  // Tells the watcher the visit has ended, gives it a moment to take the
  // last screen, closes every connection and removes the socket.
  ~NodeConsole() override;
  NodeConsole(const NodeConsole&) = delete;
  NodeConsole& operator=(const NodeConsole&) = delete;

  // The sysop's keys: the local keyboard's first, then the watcher's.
  platform::Keyboard& keys() { return keys_; }
  // Whether the last key handed out came from the watcher.
  bool LastKeyFromWatcher() const { return lastFromWatcher_; }
  bool Watched() const { return watcher_.has_value(); }
  // The sysop's shell in the watcher's terminal: asked for (false when there
  // is no watcher to ask, or it could not be told), running until the watcher
  // says it is back or goes (Pump takes its word in), and abandoned when the
  // visit will not wait for it: the watcher is told the visit has ended (it
  // ends its shell then) and let go. No drawing goes to a watcher in its shell.
  bool StartShellAtWatcher();
  bool ShellAtWatcherRunning() const { return watcher_ && watcher_->inShell; }
  void AbandonShellAtWatcher();

  // Draws the screen's changes for the watcher (the visit's Present).
  void Show(const platform::ScreenModel& model, int bells) override;
  // Takes in what arrived: new clients, requests, keys, hang-ups.
  void Pump();
  // The one descriptor the waiter watches for all of it.
  int PollFd() const { return events_.fd(); }

 private:
  struct Peer {
    platform::UniqueFd fd;
    uid_t uid = 0;
    FrameReader in{kMaxClientPayload};
    std::string out;          // queued, not yet taken by the socket
    bool wantsWrite = false;  // the event set tells when the socket takes more
  };
  struct Watcher {
    Watcher(Peer p, std::string who, std::string tty, std::string from, bool utf8)
        : peer(std::move(p)),
          name(std::move(who)),
          terminal(std::move(tty)),
          since(std::move(from)),
          renderer(-1, utf8) {}
    Peer peer;
    std::string name;
    std::string terminal;
    std::string since;
    platform::Renderer renderer;
    bool repaint = true;   // the next drawing repaints everything
    bool behind = false;   // drawings were skipped while the watcher did not read
    bool inShell = false;  // the sysop's shell runs in the watcher's terminal
    platform::KeyDecoder decoder;
    std::string keyBytes;  // received, not yet decoded
  };
  class Keys final : public platform::Keyboard {
   public:
    explicit Keys(NodeConsole& console) : console_(console) {}
    platform::KeyText ReadKey() override;
    void Pump() override;
    std::optional<platform::SteadyTime> Deadline() const override;

   private:
    NodeConsole& console_;
  };

  NodeFacts Facts() const;
  std::string NowText() const;
  void AcceptAll();
  void Welcome(platform::UniqueFd fd);
  void Refuse(Peer& peer, const std::string& text);
  // Sends what the peer's queue holds, as far as the socket takes it; false
  // when the peer is gone.
  bool Flush(Peer& peer);
  bool Queue(Peer& peer, const std::string& bytes);
  // Waits for the socket to take the whole queue until `end`; false when it did not.
  bool FlushBefore(Peer& peer, std::chrono::steady_clock::time_point end);
  void ServeNewcomer(size_t index, const platform::Readiness& ready);
  void Promote(size_t index, const std::string& request);
  void ServeWatcher(const platform::Readiness& ready);
  // Takes the watcher's frames; false when it must go.
  bool TakeWatcherFrames();
  // The watcher is back from the shell: stale keys dropped, the screen drawn anew.
  void WatcherBack();
  void DropWatcher();
  void Drop(Peer& peer);
  platform::KeyText WatcherKey();

  // Whether a client of this user may attach.
  bool MayAttach(uid_t uid) const;

  int node_;
  uid_t gameOwner_;  // the game directory's owner
  ConsoleParts parts_;
  FactsSource facts_;
  platform::UnixListener listener_;
  platform::EventSet events_;
  std::vector<Peer> newcomers_;  // connected, not yet asked for anything
  std::optional<Watcher> watcher_;
  Keys keys_{*this};
  bool lastFromWatcher_ = false;
};

struct NodeConsole::Offered {
  std::unique_ptr<NodeConsole> console;
  std::string problem;  // why there is none, for the game's log: "Node 3 has no console: ..."
};

}  // namespace bourse::door
