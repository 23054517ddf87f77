// rotconst: prints the rotational constants A B C of an XYZ geometry.
#include <csignal>
#include <cstdio>
#include <new>

#include "app/modes.h"
#include "app/options.h"
#include "rotor/error.h"

#ifndef ROTCONST_VERSION
#define ROTCONST_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with EFBIG, which the program
  // reports and cleans up after, rather than dying of SIGXFSZ with a part of
  // the file left.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const app::Options options = app::parse_options(argc, argv);
    switch (options.action) {
      case app::Options::Action::help:
        std::fputs(app::usage_text().c_str(), stdout);
        return app::flush_stdout();
      case app::Options::Action::version:
        std::puts("rotconst " ROTCONST_VERSION);
        return app::flush_stdout();
      case app::Options::Action::run:
        break;
    }
    return app::run_constants(options);
  } catch (const app::UsageError& e) {
    if (e.message.empty()) {
      std::fputs(app::usage_text().c_str(), stderr);
    } else {
      std::fprintf(stderr, "rotconst: %s\n", e.message.c_str());
    }
    return app::exit_usage_error;
  } catch (const rotor::Error& e) {
    std::fprintf(stderr, "rotconst: %s\n", e.what());
  } catch (const std::bad_alloc&) {
    std::fputs("rotconst: out of memory\n", stderr);
  }
  return app::exit_error;
}
