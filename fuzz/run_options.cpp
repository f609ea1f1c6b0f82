// The command line of the game: the input split at NUL bytes is the argument vector. Options it
// accepts have frames in range and read back the same from their own command line; a refused
// line says why.

#include "app/runner.h"
#include "fuzz/support/fuzz_support.h"

namespace {

std::vector<std::string> Split(const std::string& bytes) {
  std::vector<std::string> args;
  if (bytes.empty()) return args;
  for (std::size_t from = 0;;) {
    const std::size_t nul = bytes.find('\0', from);
    args.push_back(bytes.substr(from, nul - from));
    if (nul == std::string::npos) return args;
    from = nul + 1;
  }
}

// The command line that asks for `o`.
std::vector<std::string> CommandLine(const RunOptions& o) {
  std::vector<std::string> args{"--frames", std::to_string(o.frames)};
  if (o.headless) args.push_back("--headless");
  if (o.seed) args.insert(args.end(), {"--seed", std::to_string(*o.seed)});
  if (o.dataDir) args.insert(args.end(), {"--data-dir", o.dataDir->string()});
  if (!o.assetsDir.empty()) args.insert(args.end(), {"--assets", o.assetsDir.string()});
  return args;
}

bool Same(const RunOptions& a, const RunOptions& b) {
  return a.headless == b.headless && a.frames == b.frames && a.seed == b.seed &&
         a.dataDir == b.dataDir && a.assetsDir == b.assetsDir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetGlobals();
  RunOptions options;
  std::string error;
  if (!ParseRunOptions(Split(fuzz::Bytes(data, size)), options, error)) {
    fuzz::Check(!error.empty(), "a refused command line says why");
    return 0;
  }
  fuzz::Check(error.empty(), "an accepted command line reports no error");
  fuzz::Check(options.frames >= 0 && options.frames <= 100'000'000, "frames are in range");
  RunOptions again;
  fuzz::Check(ParseRunOptions(CommandLine(options), again, error) && Same(again, options),
              "accepted options read back the same from their own command line");
  return 0;
}
