// Drop-file reading and writing for the visit (until the readers land, no kind is known).
#include "door/drop_file_io.h"

namespace bourse::door {

DropKind ChooseDropKind(const std::string&) { return DropKind::None; }
void ReadDropFileForVisit(Visit&, DropKind, const std::string&, const std::string&, size_t) {}
bool WriteDropFileForVisit(Visit& v) { return v.cs().dropFileKind != DropKind::None; }

}  // namespace bourse::door
