#pragma once
// What a class's loaded fields must hold beyond what their types say. A script or component
// class opts in with a member
//
//   void CheckLoadedFields(LoadCheck& check) const {
//     if (posts < 2) check.Fail("posts", "a fence needs at least 2 posts");
//   }
//
// The loader calls it for every component of a scene file or template once all the file's
// fields and references are read (so a check may look at the objects its references point to).
// A check may also complete what the fields name (a non-const member may store what a
// reference resolved to). A failed check fails the load as a field of the wrong type does: one
// error naming the file and the JSON path of the field (of the component, for an empty field
// path), nothing of the file built. Objects made in code are not checked.

#include <string>
#include <utility>

class LoadCheck {
 public:
  // Records the problem `what` of the field at `fieldPath`, a JSON path below the component's
  // "fields" ("ressourcesNeededs/0/idRessource"; empty: the component as a whole). Only the
  // first problem counts.
  void Fail(std::string fieldPath, std::string what) {
    if (failed_) return;
    failed_ = true;
    fieldPath_ = std::move(fieldPath);
    what_ = std::move(what);
  }

  bool Failed() const { return failed_; }
  const std::string& FieldPath() const { return fieldPath_; }
  const std::string& What() const { return what_; }

 private:
  bool failed_ = false;
  std::string fieldPath_;
  std::string what_;
};
