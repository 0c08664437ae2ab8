/*
 * Runs the program under test in a child process and collects what it printed and how it ended.
 * Input goes through a file in the working directory, and output comes back through a second file,
 * or through a pipe when a file-size limit is set. The parent polls the child until it exits or
 * its time runs out. Play builds on this to run a scripted game and cut its game file into
 * fixed-width records.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

std::string MakeTemporaryDirectory() {
  char pattern[] = "/tmp/zabrel-test-XXXXXX";
  char* dir = mkdtemp(pattern);
  return dir ? std::string(dir) : std::string("/tmp");
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

ProgramRun RunZabrel(const std::string& standard_input, const ProgramOptions& options) {
  ProgramRun run;
  std::string dir = options.working_directory.empty() ? MakeTemporaryDirectory() : options.working_directory;
  std::string input_path = dir + "/.stdin";
  std::string output_path = dir + "/.stdout";
  WriteFileText(input_path, standard_input);

  // Under a file-size limit the output file would be cut too: the output
  // comes through a pipe that the wait loop drains.
  const bool limited = options.file_size_limit > 0;
  int output_pipe[2] = {-1, -1};
  // Without a pipe nothing is started, and the caller gets the default result with exit status -1.
  if (limited && pipe(output_pipe) != 0) return run;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open(input_path.c_str(), O_RDONLY);
    int out = limited ? output_pipe[1] : open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (options.closed_descriptor >= 0) close(options.closed_descriptor);
    if (limited) {
      close(output_pipe[0]);
      struct rlimit limit = {rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    // The program meets the file-size signal as it would from a shell,
    // whatever the test runner does with it.
    signal(SIGXFSZ, SIG_DFL);
    if (options.descriptor_limit > 0) {
      // Only the three standard descriptors go with it, as from a shell.
      for (int fd = 3; fd < 1024; fd++) close(fd);
      struct rlimit limit = {rlim_t(options.descriptor_limit), rlim_t(options.descriptor_limit)};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    setenv("HOME", dir.c_str(), 1);
    // A value inherited from the test's environment wins over this default, but an entry in
    // options.environment replaces either.
    setenv("ZABREL_LOG_PATH", dir.c_str(), 0);
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ZABREL_BINARY));
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZABREL_BINARY, argv.data());
    // Set-up failures show as exit statuses: 125 for a limit, 126 for the directory, 127 for a
    // failed exec. _exit keeps the child from flushing stdio buffers copied from the test runner.
    _exit(127);
  }
  std::string piped;
  auto drain = [&] {
    char buffer[4096];
    ssize_t got;
    while (limited && (got = read(output_pipe[0], buffer, sizeof buffer)) > 0)
      piped.append(buffer, size_t(got));
  };
  if (limited) {
    close(output_pipe[1]);
    // A blocking read would hold the wait loop while the child is silent, so the deadline would go
    // unchecked.
    fcntl(output_pipe[0], F_SETFL, O_NONBLOCK);
  }
  int status = 0;
  time_t deadline = time(nullptr) + options.timeout_seconds;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    drain();
    // Whole seconds are compared, so a limit of 60 kills the child after 60 to 61 seconds.
    if (time(nullptr) > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.timed_out = true;
      break;
    }
    usleep(2000);
  }
  // A child ended by a signal, including the kill above, keeps -1.
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  // Collects what the child wrote between the last poll and its exit.
  drain();
  if (limited) close(output_pipe[0]);
  run.output = limited ? piped : ReadFileText(output_path);
  return run;
}

ConsoleRun Play(const std::string& script) {
  ConsoleRun played;
  std::string dir = MakeTemporaryDirectory();
  ProgramOptions options;
  options.working_directory = dir;
  options.environment = {{"ZABREL_LOG_PATH", dir}};
  // The script needs its own final newline, or "quit" joins its last line.
  played.run = RunZabrel("ponder off\nsd 2\n" + script + "quit\n", options);
  played.game_file = ReadFileText(dir + "/game.001");
  played.well_formed = played.game_file.size() % 10 == 0;
  for (size_t at = 0; at + 10 <= played.game_file.size(); at += 10) {
    std::string record = played.game_file.substr(at, 10);
    // For "       e4\n" first is 7 and the word is the 2 characters from there. A blank record
    // gives 9, the newline's place, and is kept as an empty word.
    size_t first = record.find_first_not_of(' ');
    if (record[9] != '\n' || first >= 9 || record.find('\0') != std::string::npos) played.well_formed = false;
    played.records.push_back(first >= 9 ? "" : record.substr(first, 9 - first));
  }
  return played;
}
