// The files the program writes besides its output on stdout (SPCAT's
// files, the picture): made with the mode open(path, ..., 0666) gives under
// the umask, as a Unix tool's are, and written under a temporary name beside
// `path` that is renamed into place once complete, so that a run that fails
// leaves neither a partial file nor the temporary.
#pragma once

#include <cstdio>
#include <string>

namespace app {

class OutputFile {
 public:
  // Makes the temporary file beside `path`. Throws rotor::Error ("cannot
  // write 'PATH': REASON") when it cannot be made.
  explicit OutputFile(std::string path);
  // Removes the temporary, unless it was renamed into place.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where to write the contents.
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }

  // Flushes and closes the temporary; throws rotor::Error, as the
  // constructor does, when a write failed (a full disk, a file-size limit).
  void close();
  // Renames the closed temporary to `path`; throws rotor::Error.
  void commit();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  bool committed_ = false;
};

// What the command line got wrong in naming an output file at `path`, for a
// usage error ("needs a file name, not a directory"), or "" if nothing: a
// name that ends in '/' or is a directory, or whose directory is missing.
std::string output_path_fault(const std::string& path);

// Throws rotor::Error, as OutputFile would, when `path` is a directory or
// its directory, which exists, does not let the program make files in it:
// so that this fails before any output. The writing still reports its own
// errors.
void check_output_path(const std::string& path);

}  // namespace app
