#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

// Files made for bytes from outside (downloads): each one is a new file in a folder the program
// chose, and a name that came from outside can neither lead out of that folder nor replace or
// write through anything that is there already.
namespace fw::platform {

// True when `name` can name an entry of a folder by itself: not empty, not "." or "..", and
// without a "/" or a NUL byte.
bool IsSinglePathComponent(std::string_view name);

// Creates the file `name` directly in `folder` and opens it for writing (close-on-exec):
// - `name` must be a single path component (else EINVAL);
// - the folder is made, with its parents, when it does not exist yet;
// - the file is created relative to the open folder with O_CREAT | O_EXCL | O_NOFOLLOW, so an
//   existing file, or a symbolic link planted at the name, is never followed or replaced
//   (EEXIST);
// - afterwards the name in the folder is checked to be the very file that was opened.
// Returns the descriptor, or -1 with `error` set to an errno value.
int CreateNewFileIn(const std::filesystem::path& folder, std::string_view name, int& error,
                    mode_t mode = 0666);

// Writes every byte to `fd`; 0 or an errno value.
int WriteAllBytes(int fd, std::string_view bytes);

// A temporary file beside `file`, in the same folder, named "<file>.part" and six characters
// that mkstemp chooses, so that nobody can plant a link at its name beforehand. Its mode is that
// of any new file (0666 less the umask). Returns the descriptor, with `temporary` set to its
// path, or -1 with `error` set to an errno value.
int CreateTemporaryBeside(const std::filesystem::path& file, std::filesystem::path& temporary, int& error);

// Puts `temporary` in the place of `file` (a rename within one folder). With `replace` an entry
// there is replaced; without, the rename happens only when nothing of that name is there
// (EEXIST otherwise, with `temporary` left as it is). 0 or an errno value.
int PublishFile(const std::filesystem::path& temporary, const std::filesystem::path& file, bool replace);

} // namespace fw::platform
