#include "tools/formstore.h"

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "base/text.h"
#include "editor-shared/dictionary.h"
#include "editor-shared/form.h"
#include "editor-shared/page_stream.h"
#include "forms/file_path.h"
#include "recman/btrv.h"

namespace orv {
namespace {

// A file that will not open is an error of the tool, said here rather than in a message window.
[[noreturn]] void cannotOpen(const std::string& file, Status status) {
  std::string dir, owner;
  FPATH(file, 0, dir, owner);
  throw FormStoreError("cannot open " + (dir.empty() ? "" : dir + "\\") + file +
                       ": record manager status" + str(statusNumber(status)));
}

// Throws what stopped a storage routine; nothing when it was done.
void check(const Stored& r) {
  if (r.outcome == Stored::Done || r.outcome == Stored::Gone) return;
  switch (r.step) {
    case Stored::Open:
      cannotOpen(r.file, r.status);
    case Stored::Begin:
      throw FormStoreError("cannot begin a transaction: record manager status" +
                           str(statusNumber(r.status)));
    case Stored::TitleInsert:
      throw FormStoreError("cannot insert the title: record manager status" +
                           str(statusNumber(r.status)));
    case Stored::Insert:
      throw FormStoreError("cannot insert record" + str(r.seq) + " of page" + str(r.page));
    default:
      throw FormStoreError("cannot commit the form: record manager status" +
                           str(statusNumber(r.status)));
  }
}

}  // namespace

VxState formBlock() {
  VxState S;
  const FormFiles forms = designerForms();
  S.MODCODE = forms.module, S.PROGID = forms.program;
  S.TITLFILE = forms.titles, S.DEFNFILE = forms.definitions;
  S.FORMNAME = "Untitled", S.PAGE = 1;
  DEFGEOM(S);
  CLEARFORM(S);
  return S;
}

std::vector<FormTitle> FORMTITLES(VxState& S) {
  const Titles t = FORMTITLES(S.BT, formFilesOf(S));
  if (t.status != Status::Ok) cannotOpen(S.TITLFILE, t.status);
  std::vector<FormTitle> out;
  for (const auto& [number, name] : t.forms) out.push_back({number, name});
  return out;
}

FormTitle FORMFIND(VxState& S, std::string_view name) {
  const Stored r = FORMFIND(S.BT, formFilesOf(S), name);
  check(r);
  return r.outcome == Stored::Done ? FormTitle{r.form, rtrim(name)} : FormTitle{};
}

std::vector<FormPage> FORMPAGES(VxState& S, int form) {
  const Streams streams = READFORM(S.BT, formFilesOf(S), form);
  check(streams.result);
  std::vector<FormPage> out;
  for (int page = 1; page <= 2; ++page) {
    const std::string& stream = page == 1 ? streams.one : streams.two;
    if (stream.empty()) continue;
    FormPage p{page, S};
    p.S.PAGE = page;
    // A document keeps the names of the files; their fields are loaded so that the own entries
    // find their places among them. A file the dictionary lacks keeps its name alone.
    p.damaged = !LOADSTREAM(p.S, stream, [](VxState& T, int g, const std::string& name) {
      T.WGFILE(g, ++T.WGNFILE[g]) = name;
      for (const FieldEntry& f : DDFFIELDS(T.BT, name, T.WGNFILE[g]).fields) {
        if (T.WGNFLD[g] >= kMaxFields) break;
        const int n = ++T.WGNFLD[g];
        T.WGFLD(g, n) = f.name, T.WGDESC(g, n) = f.desc;
      }
    });
    out.push_back(std::move(p));
  }
  return out;
}

std::string DICTLOAD(VxState& S, int g, const std::string& name) {
  const std::string file = "file \"" + toUtf8(name) + "\"";
  if (S.WGNFILE[g] >= kMaxFiles) return "more than 5 files in the group";
  const DictFields fields = DDFFIELDS(S.BT, name, S.WGNFILE[g] + 1);
  if (!fields.unopened.empty())
    cannotOpen(fields.unopened, statusFromNumber(fields.status));
  if (fields.status == -1) return file + " is not in the dictionary";
  // The group's field list takes 250 entries, and the loader would stop short.
  if (S.WGNFLD[g] + static_cast<int>(fields.fields.size()) > kMaxFields)
    return file + " brings the group past " + std::to_string(kMaxFields) + " fields";
  return DDFLOAD(S, name, g) == 0 ? "" : file + " cannot be loaded";
}

int FORMSTORE(VxState& S, std::string_view name, const std::vector<FormPage>& pages, bool replace) {
  std::vector<std::pair<int, std::string>> streams;
  for (const FormPage& p : pages) streams.emplace_back(p.page, PAGESTREAM(p.S));
  const Stored r = STOREFORM(S.BT, formFilesOf(S), name, streams, replace);
  if (r.step == Stored::Exists)
    throw FormStoreError("a form named \"" + std::string(name) +
                         "\" exists (--replace replaces it)");
  check(r);
  return r.form;
}

}  // namespace orv
