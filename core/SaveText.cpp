#include "core/SaveText.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "core/FileReplacement.h"
#include "core/Paths.h"
#include "platform/os/FileHandle.h"
#include "platform/os/Uninterrupted.h"

namespace {

// What a first save gives its file is what open(2) gives a file made with
// 0666 in the folder: the bits the umask leaves, or the folder's default
// access list. An empty file made so, nameless, or named and removed at once,
// shows it; it then stands for the target. The umask is never asked:
// umask(2) tells it only by changing it for every thread for a moment, and
// /proc, which shows it, may be missing. A named model that cannot be
// removed, even when tried again, keeps its name in standing.
bool MakeModel(const os::FinalName& where, bool nameless, TTarget& model, std::string& standing) {
  model.file = CreateBeside(where, nameless, 0666, standing);
  const bool made =
      model.file && os::Uninterrupted([&] { return ::fstat(model.file.Descriptor(), &model.status); }) == 0;
  if (!standing.empty() && RemoveName(where.folder, standing)) standing.clear();
  return made;
}

// The bytes (the file handle refuses them past the file-size limit, so that
// no signal ends the process), what the model has (TakeOver), then the
// flush.
TReplace Complete(const os::FileHandle& file, std::string_view text, const TTarget& model) {
  if (!file.WriteAt(0, text.data(), text.size())) return TReplace::Failed;
  const TReplace outcome = TakeOver(file, model);
  if (outcome != TReplace::Done) return outcome;
  return file.Flush() ? TReplace::Done : TReplace::Failed;
}

// A complete new file beside the target, a nameless one linked under a
// temporary name only once complete, renamed over the target; then the
// folder is flushed. Whatever the answer but Done, the target is as it was
// and the new file is gone.
TReplace Replace(const TTarget& target, std::string_view text, bool nameless) {
  const os::FileHandle& folder = target.name.folder;
  TTarget created;
  std::string standing;
  if (!target.file && !MakeModel(target.name, nameless, created, standing)) {
    const int error = errno;
    if (!standing.empty()) RemoveName(folder, standing);
    return CreationRefused(error);
  }
  const TTarget& model = target.file ? target : created;
  std::string name;
  os::FileHandle file = CreateBeside(target.name, nameless, name);
  // The file's lock is held through a second descriptor until the name is
  // gone: a closed temporary is no leftover.
  const os::FileHandle held = file.Duplicate();
  TReplace outcome = file ? Complete(file, text, model) : CreationRefused(errno);
  if (outcome == TReplace::Done && nameless) outcome = NameBeside(file, target.name, name);
  if (outcome == TReplace::Done && !file.Close()) outcome = TReplace::Failed;
  // A model's name that could not be removed goes by the rename of the new
  // file over it, which takes its name on to the target.
  if (outcome == TReplace::Done && !standing.empty()) {
    const int at = folder.Descriptor();
    if (os::Uninterrupted([&] { return ::renameat(at, name.c_str(), at, standing.c_str()); }) != 0) {
      outcome = TReplace::Failed;
    } else {
      name = std::exchange(standing, std::string());
    }
  }
  if (outcome == TReplace::Done) outcome = RenameOver(target, name);
  if (outcome != TReplace::Done) {
    if (!name.empty()) RemoveName(folder, name);
    if (!standing.empty()) RemoveName(folder, standing);
    return outcome;
  }
  // The model lies on the folder's file system, where the rename was made.
  return os::FlushFolder(folder, model.file) ? TReplace::Done : TReplace::Failed;
}

// Reserves the blocks of the new length without changing the file's
// length where the file system can, so that a call that fails before the
// first byte changes leaves the file byte for byte; elsewhere by growing the
// file, cut back to its old length when the reservation fails.
bool ReserveInPlace(const os::FileHandle& file, uint64_t oldSize, uint64_t size) {
  if (file.ReserveKeepingSize(0, size)) return true;
  if (errno != EOPNOTSUPP) return false;
  if (file.Reserve(0, size)) return true;
  // A reservation cut short can have grown the file.
  uint64_t now;
  if (file.Size(now) && now != oldSize) file.SetEnd(oldSize);
  return false;
}

// Checks the file-size limit and reserves the new length before the first
// byte changes, so that a full disk or the limit leaves the file as it was; a
// failure in the middle of the write leaves a mixture.
bool WriteInPlace(os::FileHandle file, uint64_t oldSize, std::string_view text) {
  if (!os::WithinFileSizeLimit(text.size()) || !ReserveInPlace(file, oldSize, text.size())) return false;
  return file.WriteAt(0, text.data(), text.size()) && file.SetEnd(text.size()) && file.Flush() && file.Close();
}

}  // namespace

bool SaveText(const char* fileName, std::string_view text) {
  try {
    if (IsBlankName(fileName)) return false;
    TTarget target;
    if (!FindTarget(fileName, O_WRONLY, target)) return false;
    ClearLeftovers(target.name);
    // Other hard links keep their names on the new bytes where the file may
    // be written in place.
    if (target.status.st_nlink <= 1 || !MayWriteInPlace(target)) {
      TReplace outcome = Replace(target, text, true);
      if (outcome == TReplace::NeedsName) outcome = Replace(target, text, false);
      if (outcome != TReplace::WriteInPlace) return outcome == TReplace::Done;
    }
    return MayWriteInPlace(target) && WriteInPlace(std::move(target.file), uint64_t(target.status.st_size), text);
  } catch (...) {
    return false;
  }
}
