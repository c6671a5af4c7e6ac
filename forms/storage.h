// Form storage: the title file (one record per form: module code, program identifier, name,
// number) and the definition file (each page's stream in 506-byte parts), and the transactions
// that save a page, delete a form and store a whole form, each seeing inside its transaction
// whether another station changed the form meanwhile. Failures come back as values.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "forms/file_slots.h"
#include "forms/page.h"

namespace orv {

// The form files of an installation and the module and program its forms belong to.
struct FormFiles {
  std::string module, program;
  std::string titles, definitions;  // file names
};

// The files of the designer's forms: module AR, program ARJCIVPT, ARVXTITL and ARVXDEFN.
FormFiles designerForms();

// Slots of the title and definition files; a page has at most 999 records, sequence 1000 would
// be the first of the next page.
constexpr int kTitleSlot = 16, kDefnSlot = 15, kMaxSeq = 999;
// The title record: module, program and name make key 0, the form number key 1.
constexpr RecField kTitleModule{0, 2}, kTitleProgram{2, 8}, kTitleName{10, 40};
constexpr size_t kTitleForm = 50, kTitleLen = 52;
// The definition record: its key (form number and index), then its part of the stream.
constexpr size_t kDefnForm = 0, kDefnIndex = 2;
constexpr RecField kDefnPart{4, size_t(kPagePart)};

// The title key of a form name: module code, program identifier and name (2, 8, 40 bytes).
std::string titleKey(const FormFiles& files, std::string_view name);
// Key of definition record seq of a page: form number and (page - 1) x 1000 + seq.
std::string defnKey(int form, int page, int seq);
// The stamp of a stored page stream (a digest; a page not on file, "", has one too).
std::string pageStamp(std::string_view stream);

// With the definition file open in its slot: the stored stream of a page, 506 bytes a record up
// to the first missing record.
std::string STREAMREAD(BtSlotTable& bt, int form, int page);
// Deletes every record of a page, also those behind a missing one.
void DELPAGE(BtSlotTable& bt, int form, int page);
// Inserts BTDATA of a slot; the record manager's insert, or a stand-in that fails.
using RecordInsert = std::function<Status(BtSlotTable& bt, int slot)>;
// Deletes a page and writes the stream (a whole number of parts) as its records, with no
// transaction of its own; 0, or the sequence of the first record that could not be inserted.
int STREAMWRITE(BtSlotTable& bt, int form, int page, const std::string& stream,
                const RecordInsert& insert = BTINSERT);
// With the title file open in its slot (key 0 after): the number after the highest form's.
int NEXTFORM(BtSlotTable& bt);
// With the title file open: it holds form number form under name.
bool titleHolds(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form);
// Begin, End or Abort Transaction; the record manager's status.
Status FORMTRANS(Op op);

// What a storage routine did, and where it stopped when it did not.
struct Stored {
  enum Outcome {
    Done,
    Failed,
    Changed,  // another station changed the page since it was loaded: nothing written
    Gone,     // another station deleted the form
  } outcome = Done;
  enum Step {
    None,
    Open,      // file: the file that would not open
    Begin,     // the transaction could not begin
    Title,     // the form's name or number is taken (a title could not be put back)
    TitleInsert,
    Insert,    // seq: the record of the page that could not be inserted (page: of which page)
    Commit,
    Exists,    // a form of that name is on file and was not to be replaced
  } step = None;
  Status status = Status::Ok;  // of the step that failed
  std::string file;
  int seq = 0, page = 0;
  int form = 0;       // the form's number
  std::string stamp;  // the stamp of the page as written
};

// The titles in name order, or the open's status.
struct Titles {
  Status status = Status::Ok;
  std::vector<std::pair<int, std::string>> forms;  // number and name (without trailing blanks)
};
Titles FORMTITLES(BtSlotTable& bt, const FormFiles& files);
// The form of that name: Done with its number, Gone when there is none, else Failed.
Stored FORMFIND(BtSlotTable& bt, const FormFiles& files, std::string_view name);
// The stored streams of both pages of a form ("" for a page without records), or Failed.
struct Streams {
  Stored result;
  std::string one, two;
};
Streams READFORM(BtSlotTable& bt, const FormFiles& files, int form);

enum class SaveMode {
  Plain,      // write the page
  Check,      // stop with Changed when the page or the title on file is not what was loaded
  Overwrite,  // write the page, giving the form its title back when another station deleted it
};
// Replaces a page of form number form, named name, by stream in one transaction. The check of
// the page's stamp and its title runs inside it, so that no other station saves between them.
Stored SAVEPAGE(BtSlotTable& bt, const FormFiles& files, int form, std::string_view name, int page,
                const std::string& stream, std::string_view stamp, SaveMode mode,
                const RecordInsert& insert = BTINSERT);
// Deletes both pages and the title of a form in one transaction, after checking inside it that
// the title is still the one chosen (else Gone) and, for page > 0, that the page's stamp is
// still stamp (else Changed).
Stored DELFORM(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form, int page,
               std::string_view stamp);
// Whether the title file still holds form number form under name (for a copy read aside).
Stored FORMHELD(BtSlotTable& bt, const FormFiles& files, std::string_view name, int form);
// Stores whole pages (1 or 2 and their streams) as form name in one transaction: a new form takes
// the next free number; a form of that name is replaced (its number kept, its old pages
// deleted) only with replace, else Exists.
Stored STOREFORM(BtSlotTable& bt, const FormFiles& files, std::string_view name,
                 const std::vector<std::pair<int, std::string>>& pages, bool replace);

}  // namespace orv
