#include "vector/WriterFile.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "core/FileReplacement.h"
#include "core/ObjectModel.h"
#include "vector/DatasetName.h"

namespace velm {

namespace {

// Gives the writer its first bytes, head (none for an empty one),
// committed and so written out at once, so that the file is a dataset from
// the start; false when they could not be written.
bool Begin(TFileWriter64& writer, std::string_view head) {
  if (head.empty()) return true;
  if (!writer.Write(head.data(), uint32_t(head.size()))) return false;
  writer.Commit(head);
  return !writer.Failed();
}

// A writer on the file that has its first bytes; null when they cannot be
// written.
TFileWriter64* Started(os::FileHandle file, std::string_view head) {
  auto writer = std::make_unique<TFileWriter64>(std::move(file), DATASET_WINDOW);
  return Begin(*writer, head) ? writer.release() : nullptr;
}

// A new file beside the target, given what the target has (TakeOver) and
// its first bytes, named only then where it was made nameless, and renamed
// over the target. Whatever the answer but Done, the target is as it was,
// writer is empty and the new file is gone.
TReplace Replace(const TTarget& target, std::string_view head, bool nameless, TPtr<TFileWriter64>& writer) {
  const os::FileHandle& folder = target.name.folder;
  std::string name;
  os::FileHandle file = CreateBeside(folder, nameless, name);
  if (!file) return CreationRefused(errno);
  TReplace outcome = TakeOver(file, target);
  if (outcome == TReplace::Done) {
    writer = Started(std::move(file), head);
    if (!writer) outcome = TReplace::Failed;
  }
  if (outcome == TReplace::Done && nameless) outcome = NameBeside(writer->File(), folder, name);
  if (outcome == TReplace::Done) outcome = RenameOver(target, name);
  if (outcome != TReplace::Done) {
    writer = nullptr;
    if (!name.empty()) RemoveName(folder, name);
  }
  return outcome;
}

// The target cut to nothing in place, keeping its inode, owner, group, bits
// and attributes; null when it may not be written in place (other hard
// links in a shared folder), and when its first bytes cannot be written,
// which leaves it empty, or holding the part of them the system took.
TFileWriter64* WriteInPlace(TTarget& target, std::string_view head) {
  if (!MayWriteInPlace(target) || !target.file.SetEnd(0)) return nullptr;
  return Started(std::move(target.file), head);
}

// A file made at a name where nothing stood, removed again (while the name
// is still its own) when it cannot take its first bytes. The end of a link
// that leads nowhere is no such name: its destination is one nobody asked
// for.
TFileWriter64* WriteNew(const TTarget& target, std::string_view head) {
  if (target.name.throughLink) return nullptr;
  os::FileHandle file = os::FileHandle::CreateIn(target.name.folder, target.name.leaf, 0666);
  if (!file) return nullptr;
  auto writer = std::make_unique<TFileWriter64>(std::move(file), DATASET_WINDOW);
  if (Begin(*writer, head)) return writer.release();
  os::RemoveMade(target.name.folder, target.name.leaf, writer->File());
  return nullptr;
}

}  // namespace

TFileWriter64* CreateWriterFile(const char* fileName, std::string_view head) {
  TTarget target;
  if (!fileName || !FindTarget(fileName, O_RDWR, target)) throw "can't open file";
  TFileWriter64* made = nullptr;
  if (!target.file) {
    made = WriteNew(target, head);
  } else {
    TPtr<TFileWriter64> writer;
    TReplace outcome = Replace(target, head, true, writer);
    if (outcome == TReplace::NeedsName) outcome = Replace(target, head, false, writer);
    made = outcome == TReplace::WriteInPlace ? WriteInPlace(target, head) : writer.Release();
  }
  if (!made) throw "can't open file";
  return made;
}

}  // namespace velm
