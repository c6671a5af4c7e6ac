#include "recman/btrv.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

#include "base/bytes.h"
#include "base/filemode.h"
#include "base/sha256.h"
#include "base/temp_files.h"
#include "base/text.h"
#include "recman/recconfig.h"
#include "recman/recfile.h"
#include "recman/reckey.h"
#include "recman/recstore.h"

namespace orv {
namespace {

using enum Status;

// A wait lock (+100, +300) polls this long for another process to let go, then gives 84.
constexpr auto LockPatience = std::chrono::seconds(3);

struct Hold {
  int64_t id = 0;
  bool inTxn = false;  // taken inside the transaction: released at its end
};

// The position block of one file number.
struct PosBlock {
  int h = -1;
  bool readOnly = false;
  int keyno = 0;            // key path of the position
  bool positioned = false;  // (k, o) hold a place on the key path
  bool destroyed = false;   // the current record was deleted; its place is kept
  int64_t id = 0, ver = 0;  // the current record and the version read
  std::string k;
  int64_t o = 0;
  std::string data;  // the current record as read, for Update
  std::optional<Hold> single;
  std::map<int64_t, bool> multi;  // id -> taken inside the transaction
};

struct Engine {
  RecConfig config;
  std::unique_ptr<RecStore> store;
  Outcome started;  // why the store's last start failed
  CallWatcher* watcher = nullptr;
  std::map<int, PosBlock> blocks;
  std::string directory;
  bool inTxn = false;
  int heldReads = 0;  // the HeldReads alive
  RecRow row;   // scratch of the reads and writes, kept for its buffers
  RecRow look;  // a locked read's second look, likewise
  RecKeys keys;  // the key images of a record written, likewise
};

void forgetAfterFork();

Engine& engine() {
  static Engine* e = [] {
    pthread_atfork(nullptr, nullptr, forgetAfterFork);
    return new Engine;
  }();
  return *e;
}

// The child of a fork must not use the parent's connection or locks: it starts afresh and
// leaves what it inherited as it is.
void forgetAfterFork() {
  Engine& e = engine();
  if (e.store) {
    e.store->abandon();
    (void)e.store.release();
  }
  e.blocks.clear();
  e.inTxn = false;
  e.heldReads = 0;
}

std::string cstr(std::string_view buf) {
  std::string s(buf.substr(0, std::min(buf.find('\0'), buf.size())));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ownerDigest(const std::string& salt, const std::string& name) {
  auto d = sha256(salt + name);
  return hex(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
}

// The host path of a file name from a key buffer (a DOS path, or a host path beginning with
// "/"); relative names are taken from the directory of Set Directory.
std::optional<std::string> resolve(std::string_view keybuf) {
  std::string name = cstr(keybuf);
  if (name.empty()) return std::nullopt;
  const std::string& dir = engine().directory;
  bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
  if (!absolute && !dir.empty()) name = dir + (dir[0] == '/' ? "/" : "\\") + name;
  return mapPath(engine().config.paths, name);
}

// The connection starts with the first file: its main database is the station's file in a
// .recman directory beside that file, or in the temporary directory when that one cannot be
// written (its super-journals then live on another disk than the data).
Status startStore(const std::string& hostFile) {
  Engine& e = engine();
  if (e.store) return Ok;
  // A file-size limit makes a write fail with its error instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  if (e.config.backend == "postgresql") {
    e.store = pgStore(e.config.url, e.started);
    if (e.store && e.heldReads > 0) e.store->holdReads(true);
    return e.store ? Ok : ServerGone;
  }
  std::error_code ec;
  for (std::filesystem::path dir :
       {std::filesystem::path(hostFile).parent_path() / ".recman",
        std::filesystem::path(tempDirectory()) / ("recman-" + std::to_string(getuid()))}) {
    // The file's own directory is never made here: a file goes only into one that exists.
    if (!std::filesystem::is_directory(dir.parent_path(), ec)) continue;
    makeSharedDirs(dir, ec);
    e.store = sqliteStore((dir / (e.config.station + ".db")).string());
    if (e.store) {
      if (e.heldReads > 0) e.store->holdReads(true);
      e.started = Outcome();
      return Ok;
    }
  }
  e.started = {IoError, "the station's file " + e.config.station +
                            ".db cannot be made in a .recman directory beside " + hostFile +
                            " nor in the temporary directory"};
  return IoError;
}

void putKey(std::string& keybuf, const std::string& bytes) {
  if (keybuf.size() < bytes.size()) keybuf.resize(bytes.size(), ' ');
  keybuf.replace(0, bytes.size(), bytes);
}

// The block's position at row; the row's buffers are taken in exchange for the block's old ones.
void placeAt(PosBlock& pb, int keyno, RecRow& row) {
  pb.keyno = keyno;
  pb.positioned = true;
  pb.destroyed = false;
  pb.id = row.id;
  pb.ver = row.ver;
  pb.k.swap(row.k);
  pb.data.swap(row.data);
  pb.o = row.o;
}

class Ops {
 public:
  explicit Ops(Engine& e) : e_(e), store_(*e.store) {}

  Status open(int fileno, std::string& keybuf, int mode, const std::string& databuf);
  Status close(int fileno);
  Status read(PosBlock& pb, Op base, Lock bias, std::string& keybuf, int keyno,
              std::string& databuf);
  Status insert(PosBlock& pb, std::string& keybuf, int keyno, const std::string& databuf);
  Status update(PosBlock& pb, std::string& keybuf, int keyno, const std::string& databuf);
  Status remove(PosBlock& pb);
  Status stat(PosBlock& pb, int keyno, std::string& databuf);
  Status position(PosBlock& pb, std::string& databuf);
  Status unlock(PosBlock& pb, int keyno, const std::string& databuf);
  Status setOwner(PosBlock& pb, const std::string& keybuf, int level, const std::string& databuf);
  Status clearOwner(PosBlock& pb);
  Status begin(bool concurrent);
  Status end(bool commit);
  void releaseAll(PosBlock& pb);
  // Hands the store a locked read that is to come, for it to send ahead.
  void ahead(const PosBlock& pb, Op base, Lock bias, const std::string& keybuf, int keyno);

 private:
  const RecDef& def(const PosBlock& pb) const { return store_.info(pb.h).def; }
  Status takeLock(PosBlock& pb, int64_t id, Lock bias, bool& fresh);
  void keepLock(PosBlock& pb, int64_t id, Lock bias);
  Status holdForWrite(PosBlock& pb);
  void afterWrite(PosBlock& pb, bool done);
  void releaseTxnLocks();
  // The seek a read of base on key keyno makes from the block and key buffer (not Get Direct):
  // Ok, or the status that refuses the read before any seek.
  Status seekOf(const PosBlock& pb, Op base, const std::string& keybuf, int keyno, Seek& how,
                std::string& k, int64_t& o) const;

  Engine& e_;
  RecStore& store_;
};

Status Ops::open(int fileno, std::string& keybuf, int mode, const std::string& databuf) {
  auto host = resolve(keybuf);
  if (!host) return FileNotFound;
  if (e_.blocks.count(fileno)) (void)close(fileno);
  int h = -1;
  if (Status st = store_.open(*host, h); st != Ok) return st;
  PosBlock pb;
  pb.h = h;
  pb.readOnly = mode == -2;
  const RecFileInfo& info = store_.info(h);
  if (!info.ownerHash.empty() && ownerDigest(info.ownerSalt, cstr(databuf)) != info.ownerHash) {
    if (info.ownerLevel != 1 && info.ownerLevel != 3) {
      store_.close(h);
      return OwnerWrong;
    }
    pb.readOnly = true;
  }
  e_.blocks[fileno] = std::move(pb);
  return Ok;
}

void Ops::releaseAll(PosBlock& pb) {
  if (pb.single) store_.unlock(pb.h, pb.single->id);
  for (auto& [id, inTxn] : pb.multi) store_.unlock(pb.h, id);
  pb.single.reset();
  pb.multi.clear();
}

Status Ops::close(int fileno) {
  auto it = e_.blocks.find(fileno);
  if (it == e_.blocks.end()) return NotOpen;
  releaseAll(it->second);
  store_.close(it->second.h);
  e_.blocks.erase(it);
  return Ok;
}

Status Ops::takeLock(PosBlock& pb, int64_t id, Lock bias, bool& fresh) {
  bool single = singleLock(bias);
  fresh = false;
  if (single ? !pb.multi.empty() : pb.single.has_value()) return LockTypeMixed;
  if (single ? (pb.single && pb.single->id == id) : pb.multi.count(id) != 0) return Ok;
  bool wait = waits(bias);
  auto deadline = std::chrono::steady_clock::now() + LockPatience;
  Status st;
  while ((st = store_.lock(pb.h, id)) == RecordLocked && wait &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  fresh = st == Ok;
  return st;
}

// A new single lock lets the block's previous one go.
void Ops::keepLock(PosBlock& pb, int64_t id, Lock bias) {
  if (singleLock(bias)) {
    if (pb.single && pb.single->id != id) store_.unlock(pb.h, pb.single->id);
    if (!pb.single || pb.single->id != id) pb.single = Hold{id, e_.inTxn};
  } else {
    pb.multi.emplace(id, e_.inTxn);
  }
}

Status Ops::read(PosBlock& pb, Op base, Lock bias, std::string& keybuf, int keyno,
                 std::string& databuf) {
  const RecDef& sp = def(pb);
  if (keyno < 0 || keyno >= int(sp.keys.size())) return InvalidKeyNumber;
  if (databuf.size() < size_t(sp.reclen)) return BufferTooShort;
  const RecKey& key = sp.keys[keyno];
  RecRow& row = e_.row;
  Status st;
  // A lock of the other kind is refused before any lock is taken.
  bool locking =
      bias != Lock::None && (singleLock(bias) ? pb.multi.empty() : !pb.single.has_value());
  auto find = [&]() -> Status {
    if (base == Op::GetDirect) {
      if (databuf.size() < 4) return BufferTooShort;
      return store_.fetch(pb.h, int64_t(uint32_t(getI32(databuf, 0))), keyno, row);
    }
    Seek how = Seek::First;
    std::string k;
    int64_t o = 0;
    if (Status refused = seekOf(pb, base, keybuf, keyno, how, k, o); refused != Ok) return refused;
    return locking ? store_.seekForLock(pb.h, keyno, how, k, o, row)
                   : store_.seek(pb.h, keyno, how, k, o, row);
  };
  // A locked read takes the lock of the record found, then reads it again: it may have changed
  // or moved in between. A refused lock leaves the position and the buffers as they were.
  // A file another station's transaction has claimed is waited for first: what it holds may
  // yet be rolled back or changed.
  for (int attempt = 0;; ++attempt) {
    if (bias != Lock::None && (st = store_.awaitClaims(pb.h, true)) != Ok) return st;
    if ((st = find()) != Ok) return st;
    if (bias == Lock::None) break;
    bool fresh = false;
    if ((st = takeLock(pb, row.id, bias, fresh)) != Ok) return st;
    RecRow& now = e_.look;
    st = store_.awaitClaims(pb.h, false);
    if (st == Ok) st = store_.fetch(pb.h, row.id, keyno, now);
    if (st == Ok && now.k == row.k && now.o == row.o) {
      std::swap(row, now);
      keepLock(pb, row.id, bias);
      break;
    }
    if (fresh) store_.unlock(pb.h, row.id);
    if (st != Ok && st != InvalidPosition && st != FileLocked) return st;
    if (attempt == 5) return st == FileLocked ? st : RecordLocked;
  }
  databuf.assign(row.data);
  putKeyBytes(keybuf, key, row.data);
  placeAt(pb, keyno, row);
  return Ok;
}

Status Ops::seekOf(const PosBlock& pb, Op base, const std::string& keybuf, int keyno, Seek& how,
                   std::string& k, int64_t& o) const {
  k.clear();
  o = 0;
  switch (base) {
    case Op::GetNext:
    case Op::GetPrevious:
      if (!pb.positioned) return InvalidPositioning;
      if (keyno != pb.keyno) return KeyNumberChanged;
      how = base == Op::GetNext ? Seek::Next : Seek::Previous;
      k = pb.k;
      o = pb.o;
      return Ok;
    case Op::GetFirst:
      how = Seek::First;
      return Ok;
    case Op::GetLast:
      how = Seek::Last;
      return Ok;
    default:
      how = base == Op::GetEqual            ? Seek::Equal
            : base == Op::GetGreater        ? Seek::Greater
            : base == Op::GetGreaterOrEqual ? Seek::GreaterOrEqual
            : base == Op::GetLess           ? Seek::Less
                                            : Seek::LessOrEqual;
      k = keyImage(def(pb).keys[size_t(keyno)], keybuf);
      return Ok;
  }
}

void Ops::ahead(const PosBlock& pb, Op base, Lock bias, const std::string& keybuf, int keyno) {
  const RecDef& sp = def(pb);
  // Only a read that will take a lock: one the store can answer as the call would.
  if (keyno < 0 || keyno >= int(sp.keys.size()) || bias == Lock::None || base == Op::GetDirect ||
      (singleLock(bias) ? !pb.multi.empty() : pb.single.has_value()))
    return;
  Seek how = Seek::First;
  std::string k;
  int64_t o = 0;
  if (seekOf(pb, base, keybuf, keyno, how, k, o) == Ok) store_.readAhead(pb.h, keyno, how, k, o);
}

Status Ops::insert(PosBlock& pb, std::string& keybuf, int keyno, const std::string& databuf) {
  const RecDef& sp = def(pb);
  if (pb.readOnly) return OwnerWrong;
  if (databuf.size() != size_t(sp.reclen)) return BufferTooShort;
  if (keyno < 0 || keyno >= int(sp.keys.size())) return InvalidKeyNumber;
  RecRow& row = e_.row;
  recordKeys(sp, databuf, e_.keys);
  if (Status st = store_.insert(pb.h, databuf, e_.keys, keyno, row); st != Ok)
    return st;
  putKey(keybuf, keyBytes(sp.keys[keyno], databuf));
  placeAt(pb, keyno, row);
  return Ok;
}

// Update and Delete are refused (84) while another process holds the record's lock; the
// directory's write lock, held to the commit, keeps the record from changing meanwhile.
// Inside a transaction the file is claimed first, so that no locked read elsewhere takes a
// record the transaction may still change back.
Status Ops::holdForWrite(PosBlock& pb) {
  if (e_.inTxn)
    if (Status st = store_.claim(pb.h); st != Ok) return st;
  return store_.lockedElsewhere(pb.h, pb.id) ? RecordLocked : Ok;
}

// After the write the block's single lock on the record goes.
void Ops::afterWrite(PosBlock& pb, bool done) {
  if (done && pb.single && pb.single->id == pb.id) {
    store_.unlock(pb.h, pb.id);
    pb.single.reset();
  }
}

Status Ops::update(PosBlock& pb, std::string& keybuf, int keyno, const std::string& databuf) {
  const RecDef& sp = def(pb);
  if (pb.readOnly) return OwnerWrong;
  if (!pb.id || pb.destroyed) return InvalidPositioning;
  if (databuf.size() != size_t(sp.reclen)) return BufferTooShort;
  if (keyno < 0 || keyno >= int(sp.keys.size())) return InvalidKeyNumber;
  if (Status st = holdForWrite(pb); st != Ok) return st;
  RecRow& row = e_.row;
  recordKeys(sp, databuf, e_.keys);
  Status st = store_.update(pb.h, pb.id, pb.ver, pb.data, pb.keyno == keyno ? pb.o : -1, databuf,
                            e_.keys, keyno, row);
  afterWrite(pb, st == Ok);
  if (st != Ok) return st;
  putKey(keybuf, keyBytes(sp.keys[keyno], databuf));
  placeAt(pb, keyno, row);
  return Ok;
}

Status Ops::remove(PosBlock& pb) {
  if (pb.readOnly) return OwnerWrong;
  if (!pb.id || pb.destroyed) return InvalidPositioning;
  if (Status st = holdForWrite(pb); st != Ok) return st;
  Status st = store_.remove(pb.h, pb.id, pb.ver, pb.data);
  afterWrite(pb, st == Ok);
  if (st != Ok) return st;
  // The place stays, so that Get Next and Get Previous find the neighbours.
  pb.destroyed = true;
  return Ok;
}

Status Ops::stat(PosBlock& pb, int keyno, std::string& databuf) {
  const RecDef& sp = def(pb);
  uint32_t records = 0;
  std::vector<uint32_t> unique;
  if (Status st = store_.count(pb.h, records, unique); st != Ok) return st;
  std::string out = statBuffer(sp, records, unique);
  if (keyno == -1) out[5] = 6;
  if (databuf.size() < out.size()) return BufferTooShort;
  databuf = std::move(out);
  return Ok;
}

Status Ops::position(PosBlock& pb, std::string& databuf) {
  if (!pb.id || pb.destroyed) return InvalidPositioning;
  if (databuf.size() < 4) return BufferTooShort;
  databuf.assign(4, '\0');
  putI32(databuf, 0, int32_t(uint32_t(pb.id)));
  return Ok;
}

Status Ops::unlock(PosBlock& pb, int keyno, const std::string& databuf) {
  if (keyno == -1) {
    int64_t id = uint32_t(getI32(databuf, 0));
    auto it = pb.multi.find(id);
    if (databuf.size() < 4 || it == pb.multi.end()) return LockError;
    store_.unlock(pb.h, id);
    pb.multi.erase(it);
  } else if (keyno == -2) {
    for (auto& [id, inTxn] : pb.multi) store_.unlock(pb.h, id);
    pb.multi.clear();
  } else if (pb.single) {
    store_.unlock(pb.h, pb.single->id);
    pb.single.reset();
  }
  return Ok;
}

Status Ops::setOwner(PosBlock& pb, const std::string& keybuf, int level,
                     const std::string& databuf) {
  if (pb.readOnly) return OwnerWrong;
  if (!store_.info(pb.h).ownerHash.empty()) return OwnerAlreadySet;
  std::string name = cstr(keybuf);
  if (name.empty() || name.size() > 8 || cstr(databuf) != name || level < 0 || level > 3)
    return OwnerInvalid;
  std::string salt = hex(randomBytes(16));
  return store_.setOwner(pb.h, salt, ownerDigest(salt, name), level);
}

Status Ops::clearOwner(PosBlock& pb) {
  if (pb.readOnly) return OwnerWrong;
  return store_.setOwner(pb.h, "", "", 0);
}

Status Ops::begin(bool concurrent) {
  if (e_.inTxn) return TransactionActive;
  if (Status st = store_.begin(!concurrent); st != Ok) return st;
  e_.inTxn = true;
  return Ok;
}

void Ops::releaseTxnLocks() {
  for (auto& [fileno, pb] : e_.blocks) {
    if (pb.single && pb.single->inTxn) {
      store_.unlock(pb.h, pb.single->id);
      pb.single.reset();
    }
    for (auto it = pb.multi.begin(); it != pb.multi.end();) {
      if (it->second) {
        store_.unlock(pb.h, it->first);
        it = pb.multi.erase(it);
      } else {
        ++it;
      }
    }
  }
}

Status Ops::end(bool commit) {
  if (!e_.inTxn) return NoTransaction;
  Status st = commit ? store_.commit() : store_.rollback();
  // A commit held up by readers past its patience stays open: the caller may retry or abort.
  if (commit && st == FileLocked) return st;
  e_.inTxn = false;
  releaseTxnLocks();
  return st;
}

void stopAll() {
  Engine& e = engine();
  if (!e.store) return;
  Ops ops(e);
  if (e.inTxn) (void)ops.end(false);
  while (!e.blocks.empty()) (void)ops.close(e.blocks.begin()->first);
  e.store.reset();
  e.directory.clear();
}

Status dispatch(OpCode op, std::string& keybuf, int keyno, std::string& databuf, int fileno) {
  Engine& e = engine();
  if (!op.wellFormed()) return InvalidOperation;
  bool concurrent = op.concurrent();
  Op base = op.op();
  Lock bias = op.lock();

  switch (base) {
    case Op::Open:
    case Op::Create: {
      auto host = resolve(keybuf);
      if (!host) return FileNotFound;
      if (Status st = startStore(*host); st != Ok) return st;
      Ops ops(e);
      if (base == Op::Open) return ops.open(fileno, keybuf, keyno, databuf);
      RecDef def;
      if (Status st = parseCreateBuffer(databuf, def); st != Ok) return st;
      return e.store->create(*host, def, keyno != -1);
    }
    case Op::SetDirectory: {
      std::string dir = cstr(keybuf);
      e.directory.clear();
      auto host = resolve(dir);
      struct stat st {};
      if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FileNotFound;
      e.directory = dir;
      return Ok;
    }
    case Op::Stop:
      stopAll();
      return Ok;
    case Op::BeginTransaction:
    case Op::EndTransaction:
    case Op::AbortTransaction: {
      if (!e.store && base != Op::BeginTransaction) return NoTransaction;
      if (!e.store) {
        // Nothing open yet: the station file goes beside the current directory.
        char cwd[4096];
        auto dir = resolve(e.directory);
        std::string beside = dir ? *dir : getcwd(cwd, sizeof cwd) ? cwd : ".";
        if (Status st = startStore(beside + "/x"); st != Ok) return st;
      }
      Ops ops(e);
      if (base == Op::BeginTransaction) return ops.begin(concurrent);
      return ops.end(base == Op::EndTransaction);
    }
    default:
      break;
  }

  auto it = e.blocks.find(fileno);
  if (it == e.blocks.end()) return NotOpen;
  PosBlock& pb = it->second;
  Ops ops(e);
  switch (base) {
    case Op::Close:
      return ops.close(fileno);
    case Op::Insert:
      return ops.insert(pb, keybuf, keyno, databuf);
    case Op::Update:
      return ops.update(pb, keybuf, keyno, databuf);
    case Op::Delete:
      return ops.remove(pb);
    case Op::GetEqual:
    case Op::GetNext:
    case Op::GetPrevious:
    case Op::GetGreater:
    case Op::GetGreaterOrEqual:
    case Op::GetLess:
    case Op::GetLessOrEqual:
    case Op::GetFirst:
    case Op::GetLast:
    case Op::GetDirect:
      return ops.read(pb, base, bias, keybuf, keyno, databuf);
    case Op::Stat:
      return ops.stat(pb, keyno, databuf);
    case Op::GetPosition:
      return ops.position(pb, databuf);
    case Op::Unlock:
      return ops.unlock(pb, keyno, databuf);
    case Op::SetOwner:
      return ops.setOwner(pb, keybuf, keyno, databuf);
    case Op::ClearOwner:
      return ops.clearOwner(pb);
    default:
      return InvalidOperation;
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, Status s) {
  return os << statusNumber(s);
}

std::ostream& operator<<(std::ostream& os, OpCode op) {
  return os << op.word();
}

void configureRecords(RecConfig config) {
  std::string safe;
  for (char c : config.station)
    if (isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') safe += c;
  config.station = safe.empty() ? "station" : safe;
  engine().config = std::move(config);
}

bool sessionLocks() {
  return engine().config.backend == "postgresql";
}

Outcome storeStart() {
  return engine().started;
}

void watchCalls(CallWatcher* watcher) {
  engine().watcher = watcher;
}

void BTRVAHEAD(OpCode op, const std::string& keybuf, int keyno, int fileno) {
  Engine& e = engine();
  auto it = e.blocks.find(fileno);
  Op base = op.op();
  if (!e.store || !e.inTxn || !op.wellFormed() || it == e.blocks.end()) return;
  if (base == Op::GetEqual || base == Op::GetNext || base == Op::GetPrevious ||
      base == Op::GetGreater || base == Op::GetGreaterOrEqual || base == Op::GetLess ||
      base == Op::GetLessOrEqual || base == Op::GetFirst || base == Op::GetLast)
    Ops(e).ahead(it->second, base, op.lock(), keybuf, keyno);
}

HeldReads::HeldReads() {
  Engine& e = engine();
  if (++e.heldReads == 1 && e.store) e.store->holdReads(true);
}

HeldReads::~HeldReads() {
  Engine& e = engine();
  // A forked child starts with none held.
  if (e.heldReads > 0 && --e.heldReads == 0 && e.store) e.store->holdReads(false);
}

void HeldReads::refresh() {
  Engine& e = engine();
  if (e.heldReads == 0 || !e.store) return;
  e.store->holdReads(false);
  e.store->holdReads(true);
}

void BTRV(OpCode op, Status& status, std::string& keybuf, int keyno, std::string& databuf,
          int fileno, int mode) {
  CallWatcher* w = engine().watcher;
  if (w) w->call(op, keybuf, keyno, databuf, fileno, mode);
  status = dispatch(op, keybuf, keyno, databuf, fileno);
  if (w) w->done(status);
}

}  // namespace orv
