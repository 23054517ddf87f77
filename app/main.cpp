// rotconst: prints the rotational constants A B C of an XYZ geometry.
#include <malloc.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <new>

#include "app/modes.h"
#include "app/options.h"
#include "rotor/error.h"

#ifndef ROTCONST_VERSION
#define ROTCONST_VERSION "unknown"
#endif

// LAPACK reports an illegal argument through xerbla_, whose stock version
// prints through the Fortran runtime and stops the program. The program's
// returns, so the routine comes back with a negative INFO, which the
// library turns into an Error that the program reports as any other.
// Defining it here also keeps the Fortran runtime out of the static link:
// xerbla_ is the only part of the LAPACK routines called that needs it.
extern "C" void xerbla_(const char* /*name*/, const int* /*info*/, std::size_t /*name_len*/) {}

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with EFBIG, which the program
  // reports and cleans up after, rather than dying of SIGXFSZ with a part of
  // the file left.
  std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
  // Blocks of a quarter MiB and more come from the kernel and go back to it
  // when freed. Otherwise malloc raises that bound to the largest block
  // freed, and the eigenvectors of a high J, freed on one thread, stay with
  // its arena: a list of millions of lines on every core would then hold
  // some hundred MiB more than its lines and the work of the J under way.
  constexpr int own_pages_from = 256 << 10;  // bytes
  mallopt(M_MMAP_THRESHOLD, own_pages_from);
  // A thread's heap grows 2 MiB at a time and keeps as much free when it
  // shrinks: grown and shrunk by the default eighth of a MiB, the heaps of
  // 15 threads making a list changed their mappings hundreds of times, each
  // change a stop for every thread, which took a tenth of the list's time.
  constexpr int heap_step = 2 << 20;  // bytes
  mallopt(M_TOP_PAD, heap_step);
#endif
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
