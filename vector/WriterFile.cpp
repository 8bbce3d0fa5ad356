#include "vector/WriterFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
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
  if (!head.empty() && !writer.Write(head.data(), uint32_t(head.size()))) return false;
  writer.Commit(head);
  return !writer.Failed();
}

// A file being made for a writer in a folder: the file, the writer once
// started on it, and the name the file has there while it is made, if any.
// Unless the writer is taken, that name is removed again (while it still
// names the file), however the making ends: an answer or an exception.
class TNewFile {
 public:
  TNewFile(const os::FileHandle& folder, os::FileHandle file, std::string name)
      : FFolder(folder), FFile(std::move(file)), FName(std::move(name)) {}
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;
  ~TNewFile() {
    if (!FName.empty()) os::RemoveMade(FFolder, FName, File());
  }

  explicit operator bool() const { return bool(File()); }
  const os::FileHandle& File() const { return FWriter ? FWriter->File() : FFile; }
  const std::string& Name() const { return FName; }
  // The name the file took while it is made.
  void Named(std::string name) { FName = std::move(name); }

  // Gives the file its writer and first bytes; false when they cannot be
  // written.
  bool Start(std::string_view head) {
    FWriter = std::make_unique<TFileWriter64>(std::move(FFile), DATASET_WINDOW);
    return Begin(*FWriter, head);
  }
  // The writer, whose file has its final name: it stays.
  TFileWriter64* Take() {
    FName.clear();
    return FWriter.release();
  }

 private:
  const os::FileHandle& FFolder;
  os::FileHandle FFile;
  std::unique_ptr<TFileWriter64> FWriter;
  std::string FName;
};

// A new file beside the target, given what the target has (TakeOver) and
// its first bytes, named only then where it was made nameless, and renamed
// over the target. Whatever the answer but Done, the target is as it was,
// writer is empty and the new file is gone.
TReplace Replace(const TTarget& target, std::string_view head, bool nameless, TPtr<TFileWriter64>& writer) {
  const os::FileHandle& folder = target.name.folder;
  std::string name;
  os::FileHandle file = CreateBeside(target.name, nameless, name);
  if (!file) return CreationRefused(errno);
  TNewFile made(folder, std::move(file), std::move(name));
  TReplace outcome = TakeOver(made.File(), target);
  if (outcome == TReplace::Done && !made.Start(head)) outcome = TReplace::Failed;
  if (outcome == TReplace::Done && nameless) {
    outcome = NameBeside(made.File(), target.name, name);
    made.Named(std::move(name));
  }
  if (outcome == TReplace::Done) outcome = RenameOver(target, made.Name());
  if (outcome == TReplace::Done) writer = made.Take();
  return outcome;
}

// The target cut to nothing in place, keeping its inode, owner, group, bits
// and attributes; null when it may not be written in place (other hard
// links in a shared folder), and when its first bytes cannot be written,
// which leaves it empty, or holding the part of them the system took.
TFileWriter64* WriteInPlace(TTarget& target, std::string_view head) {
  if (!MayWriteInPlace(target) || !target.file.SetEnd(0)) return nullptr;
  TNewFile made(target.name.folder, std::move(target.file), {});
  return made.Start(head) ? made.Take() : nullptr;
}

// A file made where nothing stood. It is made nameless and takes the name
// once it holds its first bytes, so that a process killed meanwhile leaves
// no file; where the file system makes (or names) no nameless file, it is
// made at the name and removed again when it cannot take its first bytes.
// The end of a link that leads nowhere is no such name: its destination is
// one nobody asked for.
TFileWriter64* WriteNew(const TTarget& target, std::string_view head) {
  if (target.name.throughLink) return nullptr;
  const os::FileHandle& folder = target.name.folder;
  const std::string& leaf = target.name.leaf;
  if (TNewFile made(folder, os::FileHandle::CreateNameless(folder, 0666), {}); made) {
    if (!made.Start(head)) return nullptr;
    if (made.File().LinkAs(folder, leaf)) return made.Take();
    if (errno == EEXIST) return nullptr;
  } else if (CreationRefused(errno) != TReplace::NeedsName) {
    return nullptr;
  }
  TNewFile made(folder, os::FileHandle::CreateIn(folder, leaf, 0666), leaf);
  return made && made.Start(head) ? made.Take() : nullptr;
}

}  // namespace

bool IsWriterAtWork(const char* head) { return std::memcmp(head, WRITER_AT_WORK, sizeof WRITER_AT_WORK) == 0; }

TFileWriter64* CreateWriterFile(const char* fileName, std::string_view head) {
  TTarget target;
  if (!fileName || !FindTarget(fileName, O_RDWR, target)) throw "can't open file";
  ClearLeftovers(target.name);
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
