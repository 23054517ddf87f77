// Runs the rotconst program for the end-to-end tests: stdout, stderr and
// exit status.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

struct Outcome {
  int status = -1;  // exit status, or -1 if the program died of a signal
  int signal = 0;
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // the program's peak resident memory
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In a child: becomes the program with `args`. ROTCONST_WRAPPER, words
// separated by blanks, runs it under another one, such as valgrind.
[[noreturn]] inline void exec_rotconst(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::istringstream wrapper(std::getenv("ROTCONST_WRAPPER") ? std::getenv("ROTCONST_WRAPPER")
                                                             : "");
  for (std::string word; wrapper >> word;) {
    words.push_back(word);
  }
  words.push_back(ROTCONST_EXE);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) {
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Runs rotconst with `args`; stdout goes to `stdout_path` if one is given.
// Standard input is /dev/null, or a pipe that `input` is written into.
// With `address_space`, the program may map no more than that many bytes.
inline Outcome run_rotconst(const std::vector<std::string>& args, const char* stdout_path,
                            const std::optional<std::string>& input,
                            std::optional<rlim_t> address_space = std::nullopt) {
  const ScratchDir scratch;
  const std::string out_path = stdout_path ? stdout_path : scratch.path() + "/out";
  const std::string err_path = scratch.path() + "/err";
  int pipe_ends[2] = {-1, -1};
  if (input && pipe(pipe_ends) != 0) {
    ADD_FAILURE() << "cannot make a pipe";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = input ? pipe_ends[0] : open("/dev/null", O_RDONLY);
    if (input) {
      close(pipe_ends[1]);
    }
    signal(SIGPIPE, SIG_DFL);
    const rlimit limit{address_space.value_or(RLIM_INFINITY),
                       address_space.value_or(RLIM_INFINITY)};
    if (address_space && setrlimit(RLIMIT_AS, &limit) != 0) {
      _exit(127);
    }
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) {
      _exit(127);
    }
    exec_rotconst(args);
  }
  if (input) {
    signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
    close(pipe_ends[0]);
    const char* p = input->data();
    for (std::size_t left = input->size(); left > 0;) {
      const ssize_t wrote = write(pipe_ends[1], p, left);
      if (wrote <= 0) {
        break;  // the program stopped reading
      }
      p += wrote;
      left -= static_cast<std::size_t>(wrote);
    }
    close(pipe_ends[1]);
  }
  Outcome run;
  int wstatus = 0;
  rusage usage{};
  wait4(pid, &wstatus, 0, &usage);
  run.max_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(wstatus)) {
    run.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    run.signal = WTERMSIG(wstatus);
  }
  if (!stdout_path) {
    run.out = slurp(out_path);
  }
  run.err = slurp(err_path);
  return run;
}

inline Outcome rotconst(const std::vector<std::string>& args, const char* stdout_path = nullptr) {
  return run_rotconst(args, stdout_path, std::nullopt);
}

// Runs rotconst with `input` on its standard input, through a real pipe.
inline Outcome rotconst_piped(const std::vector<std::string>& args, const std::string& input) {
  return run_rotconst(args, nullptr, input);
}

// The lines of a program's output, without their newlines.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    out.push_back(line);
  }
  return out;
}

inline void expect_success(const Outcome& run, const std::string& line) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, line);
  EXPECT_EQ(run.err, "");
}

inline void expect_failure(const Outcome& run, int status, const std::string& message) {
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, "") << "nothing on stdout after an error";
  EXPECT_EQ(run.err, "rotconst: " + message + "\n");
}
