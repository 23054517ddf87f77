// TMPDIR set to a directory for the life of an object.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <string>

// Sets TMPDIR for the life of the object, and puts back what it was.
class TmpDir {
 public:
  explicit TmpDir(const std::string& dir) {
    const char* old = std::getenv("TMPDIR");
    had_ = old != nullptr;
    if (had_) {
      old_ = old;
    }
    setenv("TMPDIR", dir.c_str(), 1);
  }
  TmpDir(const TmpDir&) = delete;
  TmpDir& operator=(const TmpDir&) = delete;
  ~TmpDir() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};
