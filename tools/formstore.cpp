/*
 * Puts the storage and dictionary routines behind calls that return plain values or throw
 * FormStoreError. Reading goes from a name to a form number in FORMFIND, and from the number to
 * pages with field lists in FORMPAGES; FORMSTORE goes the other way, turning each page into a
 * stream and passing them on in one call. A Stored result goes through check, which picks the
 * message from the step that stopped.
 */
#include "tools/formstore.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/cp437.h"
#include "base/pad.h"
#include "base/text.h"
#include "forms/dictionary.h"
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
  // Gone passes like Done, so FORMFIND can look at the outcome afterwards and answer with number
  // 0.
  if (r.outcome == Stored::Done || r.outcome == Stored::Gone) return;
  switch (r.step) {
    case Stored::Open:
      // No break is needed: cannotOpen does not return, and the other cases throw.
      cannotOpen(r.file, r.status);
    case Stored::Begin:
      throw FormStoreError("cannot begin a transaction: record manager status" +
                           str(statusNumber(r.status)));
    case Stored::TitleInsert:
      throw FormStoreError("cannot insert the title: record manager status" +
                           str(statusNumber(r.status)));
    case Stored::Insert:
      throw FormStoreError("cannot insert record" + str(r.seq) + " of page" + str(r.page));
    // A step without a case of its own is reported as a failed commit, so Exists has to be dealt
    // with before check is called.
    default:
      throw FormStoreError("cannot commit the form: record manager status" +
                           str(statusNumber(r.status)));
  }
}

}  // namespace

std::vector<FormTitle> FORMTITLES(FormStore& store) {
  const Titles t = FORMTITLES(store.bt, store.files);
  if (t.status != Status::Ok) cannotOpen(store.files.titles, t.status);
  std::vector<FormTitle> out;
  for (const auto& [number, name] : t.forms) out.push_back({number, name});
  return out;
}

FormTitle FORMFIND(FormStore& store, std::string_view name) {
  const Stored r = FORMFIND(store.bt, store.files, name);
  check(r);
  // The name returned is the caller's, less its trailing blanks, not the spelling read from the
  // titles file.
  return r.outcome == Stored::Done ? FormTitle{r.form, rtrim(name)} : FormTitle{};
}

std::vector<FormPage> FORMPAGES(FormStore& store, int form) {
  const Streams streams = READFORM(store.bt, store.files, form);
  check(streams.result);
  std::vector<FormPage> out;
  for (int page = 1; page <= 2; ++page) {
    const std::string& stream = page == 1 ? streams.one : streams.two;
    // A page without records is left out, so a form with only page two gives a vector of one
    // entry. Go by FormPage::page, not by the index.
    if (stream.empty()) continue;
    PageReading r = readPage(stream);
    FormPage p{page, std::move(r.page), {}, !r.whole};
    for (int g = 1; g <= kGroups; ++g) {
      p.fields[g] = groupFields(
          p.stored, g, [&](int f) { return DDFFIELDS(store.bt, p.stored.files(g, f), f).fields; });
      // An own entry the full list has no room for is lost to the designer too.
      const auto own = std::count_if(p.fields[g].begin(), p.fields[g].end(),
                                     [](const FieldEntry& e) { return storedField(e.desc); });
      // If the page stores 12 entries of its own and the built list holds 11 of them, 11 < 12
      // marks it damaged.
      if (static_cast<size_t>(own) < p.stored.fields[g].size()) p.damaged = true;
    }
    out.push_back(std::move(p));
  }
  return out;
}

DictLoad DICTLOAD(FormStore& store) {
  // The loader keeps a reference to the store, which must outlive it.
  return [&store](const std::string& name, int fileNo) -> GroupFile {
    const std::string file = "file \"" + toUtf8(name) + "\"";
    DictFields fields = DDFFIELDS(store.bt, name, fileNo);
    // A dictionary that does not open is tested first and throws; trouble with one file comes back
    // as text in why.
    if (!fields.unopened.empty()) cannotOpen(fields.unopened, statusFromNumber(fields.status));
    if (fields.status == -1) return {file + " is not in the dictionary", "", {}};
    if (fields.status != 0) return {file + " cannot be loaded", "", {}};
    return {"", fields.name, std::move(fields.fields)};
  };
}

int FORMSTORE(FormStore& store, std::string_view name, const std::vector<FormPage>& pages,
              bool replace) {
  std::vector<std::pair<int, std::string>> streams;
  for (const FormPage& p : pages) streams.emplace_back(p.page, pageStream(p.stored));
  const Stored r = STOREFORM(store.bt, store.files, name, streams, replace);
  // Caught ahead of check, whose default would call it a failed commit.
  if (r.step == Stored::Exists)
    throw FormStoreError("a form named \"" + std::string(name) +
                         "\" exists (--replace replaces it)");
  check(r);
  return r.form;
}

}  // namespace orv
