/*
 * Reads the save file within the size limit SaveManager sets, decodes the string in it and writes
 * that out, stopping at the first step that fails.
 */
#include "app/save_inspect.h"

#include "game/flow/save_manager.h"
#include "platform/core/file_read.h"
#include "platform/services/nrbf_string.h"

int SaveInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: bricklands save-inspect FILE\n";
    return 2;
  }
  std::string bytes, text, error;
  if (!ReadRegularFile(args[0], SaveManager::kMaxFileBytes, bytes, error)) {
    err << "bricklands save-inspect: " << error << "\n";
    return 1;
  }
  if (!NrbfString::Decode(bytes, text, error)) {
    err << "bricklands save-inspect: " << args[0] << " is not a save file: " << error << "\n";
    return 1;
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  // Tested after the flush, so that a failure to write buffered bytes also returns 1.
  if (!out) {
    err << "bricklands save-inspect: cannot write the text\n";
    return 1;
  }
  return 0;
}
