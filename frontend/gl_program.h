#pragma once
// A linked GL shader program from vertex and fragment source, with the error log of a failed
// compile or link. Needs a current GL context.

#include <string>

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the GL's log in `error`.
  bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
  unsigned Id() const { return program_; }
  // Location of a uniform (-1 when the program has none of that name).
  int Uniform(const char* name) const;

 private:
  unsigned program_ = 0;
};
