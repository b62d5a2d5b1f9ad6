// Small-file extraction: `tarvik-zip extract` against Info-ZIP's `unzip -q -o`
// on one archive of 2,000 files of 5 KB in 20 folders, without and with a
// password, into an empty folder and over the files of an earlier run. The
// two programs run in turn, each run a whole process timed from its start to
// its end; the figures are the median wall time of each and the median of the
// ratios of the pairs. Everything is made and removed in a temporary folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/QuarnZipFile.h"
#include "bench/Stopwatch.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;
constexpr int kFolders = 20;
constexpr size_t kFileSize = 5000;
constexpr const char* kPassword = "bench-password";

// Text much like a bill's: field names and varying numbers.
std::string FileText(std::mt19937& random) {
  std::string text;
  while (text.size() < kFileSize)
    text += "item " + std::to_string(random() % 100000) + " unit=m3 qty=" + std::to_string(random() % 1000) + "\n";
  text.resize(kFileSize);
  return text;
}

void MakeTree(const fs::path& root) {
  std::mt19937 random(7);
  for (int i = 0; i < kFiles; ++i) {
    const fs::path folder = root / ("d" + std::to_string(i % kFolders));
    fs::create_directories(folder);
    std::ofstream(folder / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << FileText(random);
  }
}

void MakeArchive(const fs::path& tree, const fs::path& archive, const std::string& password) {
  IntfPtr<IZipFile> zip;
  CreateZipFile(password, zip);
  zip->AddFiles(tree.string(), "", true, "", 0);
  zip->SaveToFile(archive.string());
}

// Seconds from the start of the program to its end, its output discarded.
double Run(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const double start = NowSeconds();
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 1) < 0) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command[0] + " failed");
  return NowSeconds() - start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Case {
  const char* Label;
  bool Over;  // over the files of an earlier run, else into an empty folder
  bool Password;
};

void Measure(const Case& c, int runs, const fs::path& work, const std::string& tarvikZip) {
  const fs::path archive = work / (c.Password ? "pw.zip" : "plain.zip");
  const fs::path ours = work / "out-tarvik", theirs = work / "out-unzip";
  std::vector<std::string> a = {tarvikZip, "extract", archive.string(), ours.string()};
  std::vector<std::string> b = {"unzip", "-q", "-o"};
  if (c.Password) {
    a.insert(a.end(), {"--password", kPassword});
    b.insert(b.end(), {"-P", kPassword});
  }
  b.insert(b.end(), {archive.string(), "-d", theirs.string()});
  std::vector<double> timesA, timesB, ratios;
  for (int i = -1; i < runs; ++i) {  // the first pair warms up
    if (!c.Over) {
      fs::remove_all(ours);
      fs::remove_all(theirs);
    }
    const double ta = Run(a), tb = Run(b);
    if (i < 0) continue;
    timesA.push_back(ta);
    timesB.push_back(tb);
    ratios.push_back(ta / tb);
  }
  std::printf("%-28s %9.1f ms %9.1f ms %8.2f\n", c.Label, Median(timesA) * 1e3, Median(timesB) * 1e3,
              Median(ratios));
  fs::remove_all(ours);
  fs::remove_all(theirs);
}

// The tarvik-zip built beside this program.
std::string TarvikZip() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "tarvik-zip").string();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  std::string pattern = (fs::temp_directory_path() / "tarvik-bench-extract-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path work = pattern;
  int status = 0;
  try {
    MakeTree(work / "tree");
    MakeArchive(work / "tree", work / "plain.zip", "");
    MakeArchive(work / "tree", work / "pw.zip", kPassword);
    std::printf("%d files of %zu bytes in %d folders; median of %d runs each, whole processes\n", kFiles, kFileSize,
                kFolders, runs);
    std::printf("%-28s %12s %12s %8s\n", "extract", "tarvik-zip", "unzip", "ratio");
    const Case cases[] = {{"into an empty folder", false, false},
                          {"  under a password", false, true},
                          {"over the files extracted", true, false},
                          {"  under a password", true, true}};
    for (const Case& c : cases) Measure(c, runs, work, TarvikZip());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_extract: %s\n", e.what());
    status = 1;
  }
  fs::remove_all(work);
  return status;
}
