/*
 * Holds all three OutputFile objects until the function ends, so an exception on the way lets
 * their destructors remove the temporaries not yet renamed.
 */
#include "app/spcat_files.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "rotor/error.h"

namespace app {

void write_spcat_files(const std::string& base, const rotor::SpcatTexts& texts) {
  const std::string exts[3] = {".par", ".var", ".int"};
  const std::string* contents[3] = {&texts.par, &texts.var, &texts.int_file};
  std::vector<std::unique_ptr<OutputFile>> files;
  for (int k = 0; k < 3; ++k) {
    files.push_back(std::make_unique<OutputFile>(base + exts[k]));
    // The result of fputs goes unread because close() throws for a failed write.
    std::fputs(contents[k]->c_str(), files.back()->stream());
    files.back()->close();
  }
  // All three complete: into place, or, should one not go, none.
  for (std::size_t k = 0; k < files.size(); ++k) {
    try {
      files[k]->commit();
    } catch (const rotor::Error&) {
      // Destructors leave renamed files alone, so these go by final name: with k = 2, files 0 and
      // 1.
      for (std::size_t r = 0; r < k; ++r) {
        ::unlink(files[r]->path().c_str());
      }
      throw;
    }
  }
}

}  // namespace app
