/*
 * Keeps levels, revisions, pictures and solutions in a PostgreSQL database through libpq. open()
 * connects, brings the schema up to date under a lock and puts one prepared connection into a
 * pool; a call then takes a Lease, runs prepared statements by name and converts their binary
 * results. Methods return "" on success and a message otherwise, beginning with kUnavailable when
 * the connection broke. A level's row in `levels` carries its totals, so a change to `revisions`
 * must adjust that row in the same transaction. Writing methods check read_only_ first, which
 * open() sets for a database that takes no writes.
 */
#include "pg_storage.hpp"

#include <libpq-fe.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

namespace vexo::store {

// A prepared statement: its name on the connection, its text and how many parameters it takes.
struct PgStatement {
  // Besides naming the statement for PQexecPrepared, this decides whether prepare() leaves it out:
  // names containing "picture" or "solution" are skipped when the schema has no such table.
  const char* name;
  const char* sql;
  // Must equal the number of $n in the text, and run() has to be given as many values.
  int params;
};

namespace {

// Seconds; libpq's smallest useful value.
constexpr const char* kConnectTimeout = "2";
// Held while the schema is made or checked, so stores starting together do not race.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7368811001)";

// Stands apart from the steps because open() has to read the version before it knows which steps
// to run. An empty table gives NULL for max(version), which open() takes as version 0.
constexpr const char* kSchemaTable = "CREATE TABLE IF NOT EXISTS vexo_schema (version INTEGER NOT NULL)";
// The schema, one step per version: a store opened by this program is brought up to the last
// one in a single transaction, keeping every revision it holds.
constexpr const char* kSteps[] = {
    // 1: `levels` holds each level's last revision number: a save takes the next one under that
    // row's lock, so saves from many processes at once never pick the same number.
    R"(
CREATE TABLE IF NOT EXISTS levels (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT COLLATE "C" NOT NULL,
  last_rev BIGINT NOT NULL CHECK (last_rev > 0),
  saved_ms BIGINT NOT NULL,
  PRIMARY KEY (shelf, level)
);
CREATE TABLE IF NOT EXISTS revisions (
  shelf TEXT NOT NULL CHECK (shelf IN ('slot', 'name')),
  level TEXT COLLATE "C" NOT NULL,
  rev BIGINT NOT NULL CHECK (rev > 0),
  saved_ms BIGINT NOT NULL,
  restored_from BIGINT,
  payload BYTEA NOT NULL,
  PRIMARY KEY (shelf, level, rev)
);
)",
    // 2: beside the last number given, the latest revision kept (with its time in saved_ms),
    // how many revisions and bytes the level keeps, whether it is hidden and the count it was
    // last pruned to over all its revisions (0: not since a write without limits).
    R"(
ALTER TABLE levels ADD COLUMN latest_rev BIGINT NOT NULL DEFAULT 0, ADD COLUMN revisions BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN bytes BIGINT NOT NULL DEFAULT 0, ADD COLUMN hidden BOOLEAN NOT NULL DEFAULT false,
  ADD COLUMN pruned_to BIGINT NOT NULL DEFAULT 0;
UPDATE levels l SET latest_rev = s.latest, revisions = s.n, bytes = s.b
  FROM (SELECT shelf, level, max(rev) AS latest, count(*) AS n, sum(length(payload)) AS b FROM revisions
        GROUP BY shelf, level) s
  WHERE s.shelf = l.shelf AND s.level = l.level;
CREATE INDEX levels_recent ON levels (saved_ms DESC, shelf DESC, level);
)",
    // 3: each revision's picture (or its claim or failure), gone with the revision.
    R"(
CREATE TABLE pictures (
  shelf TEXT NOT NULL,
  level TEXT COLLATE "C" NOT NULL,
  rev BIGINT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('drawing', 'ready', 'failed')),
  png BYTEA,
  claims BIGINT NOT NULL,
  failures BIGINT NOT NULL,
  until_ms BIGINT NOT NULL,
  reason TEXT,
  PRIMARY KEY (shelf, level, rev),
  FOREIGN KEY (shelf, level, rev) REFERENCES revisions (shelf, level, rev) ON DELETE CASCADE
);
)",
    // 4: a revision's solution by its maker; it goes with the revision.
    R"(
CREATE TABLE solutions (
  shelf TEXT NOT NULL,
  level TEXT COLLATE "C" NOT NULL,
  rev BIGINT NOT NULL,
  frames BIGINT NOT NULL CHECK (frames > 0),
  proven BOOLEAN NOT NULL DEFAULT false,
  saved_ms BIGINT NOT NULL,
  script BYTEA NOT NULL,
  PRIMARY KEY (shelf, level, rev),
  FOREIGN KEY (shelf, level, rev) REFERENCES revisions (shelf, level, rev) ON DELETE CASCADE
);
)",
};
// Follows from the number of steps: appending one raises the version, and stores at the old
// version run just that step. Steps already applied are not run again, so a change to the schema
// belongs in a new step.
constexpr int kSchemaVersion = static_cast<int>(std::size(kSteps));

// Slots first in number order, then names in byte order, as the SQLite store lists them.
#define VEXO_LEVEL_ORDER(t) \
  " ORDER BY " t "shelf <> 'slot', CASE WHEN " t "shelf = 'slot' THEN " t "level::integer END, " t "level"
// Statements that use this take the shelf as their first parameter and the level as their second.
#define VEXO_KEY " shelf = $1 AND level = $2"

using Statement = PgStatement;

// PostgreSQL's fixed type numbers for text, bigint and bytea. Declaring the types settles what an
// expression means: length($4) in kAppend counts bytes because $4 is bytea, where for text it
// would count characters.
constexpr Oid kText = 25, kInt8 = 20, kBytea = 17;
// 24 * 60 * 60 * 1000. Dividing a time by it gives the UTC day, and kPrune has the same number
// written out in its SQL, so the two have to stay equal.
constexpr std::int64_t kDayMs = 86400000;

// A level's numbers only ever grow, so a number is never given twice, not even after a delete.
// Both return the new revision's number and what the level then keeps.
constexpr Statement kAppend{"append",
                            "WITH next AS ("
                            " INSERT INTO levels AS l (shelf, level, last_rev, latest_rev, saved_ms, revisions, bytes)"
                            " VALUES ($1, $2, 1, 1, $3, 1, length($4))"
                            " ON CONFLICT (shelf, level) DO UPDATE SET last_rev = l.last_rev + 1,"
                            " latest_rev = l.last_rev + 1, saved_ms = EXCLUDED.saved_ms, revisions = l.revisions + 1,"
                            " bytes = l.bytes + EXCLUDED.bytes, pruned_to = CASE WHEN $5 = 1 THEN l.pruned_to ELSE 0 END"
                            " RETURNING last_rev, revisions, bytes, pruned_to)"
                            " INSERT INTO revisions (shelf, level, rev, saved_ms, restored_from, payload)"
                            " SELECT $1, $2, last_rev, $3, NULL, $4 FROM next"
                            " RETURNING rev, (SELECT revisions FROM next), (SELECT bytes FROM next),"
                            " (SELECT pruned_to FROM next)",
                            5};
// Copies an old revision to the top under a new number: with last_rev 9, restoring 4 adds revision
// 10 with restored_from 4. The payload stays inside the server. When the source does not exist,
// EXISTS stops the update and the insert finds no row, so nothing changes and no row comes back.
// Both SET expressions read the old last_rev, which makes last_rev and latest_rev equal
// afterwards.
constexpr Statement kRestore{"restore",
                             "WITH src AS (SELECT rev, payload FROM revisions"
                             " WHERE shelf = $1 AND level = $2 AND rev = $3),"
                             " next AS (UPDATE levels SET last_rev = last_rev + 1, latest_rev = last_rev + 1,"
                             " saved_ms = $4, revisions = revisions + 1, bytes = bytes + (SELECT length(payload) FROM src),"
                             " pruned_to = CASE WHEN $5 = 1 THEN pruned_to ELSE 0 END"
                             " WHERE shelf = $1 AND level = $2 AND EXISTS (SELECT 1 FROM src)"
                             " RETURNING last_rev, revisions, bytes, pruned_to)"
                             " INSERT INTO revisions (shelf, level, rev, saved_ms, restored_from, payload)"
                             " SELECT $1, $2, next.last_rev, $4, src.rev, src.payload FROM src, next"
                             " RETURNING rev, (SELECT revisions FROM next), (SELECT bytes FROM next),"
                             " (SELECT pruned_to FROM next)",
                             5};
// $3 revisions kept by count (0: all), $4 bytes kept (0: all). The newest of a day is the one
// whose next newer revision has another day.
constexpr Statement kPrune{"prune",
                           "WITH ranked AS (SELECT rev, length(payload)::bigint AS size, row_number() OVER w AS k,"
                           " saved_ms / 86400000 AS day, lag(saved_ms / 86400000) OVER w AS newer_day"
                           " FROM revisions WHERE" VEXO_KEY " WINDOW w AS (ORDER BY rev DESC)),"
                           " counted AS (SELECT rev, k, sum(size) OVER (ORDER BY rev DESC) AS running FROM ranked"
                           " WHERE $3 = 0 OR k <= $3 OR newer_day IS NULL OR newer_day <> day),"
                           " kept AS (SELECT rev FROM counted WHERE k = 1 OR $4 = 0 OR running <= $4),"
                           " gone AS (DELETE FROM revisions WHERE" VEXO_KEY " AND rev NOT IN (SELECT rev FROM kept)"
                           " RETURNING length(payload)::bigint AS size)"
                           " UPDATE levels SET revisions = revisions - (SELECT count(*) FROM gone),"
                           " bytes = bytes - (SELECT COALESCE(sum(size), 0) FROM gone), pruned_to = $3 WHERE" VEXO_KEY
                           " RETURNING bytes",
                           4};
// The $3-th and the next newest revision ($3 counting from 1).
constexpr Statement kPair{"pair",
                          "SELECT rev, saved_ms FROM revisions WHERE" VEXO_KEY " ORDER BY rev DESC LIMIT 2 OFFSET $3 - 1",
                          3};
// Fetches the numbers and sizes without the payloads, oldest first, so prune() can decide how many
// have to go before it deletes any.
constexpr Statement kOldest{"oldest",
                            "SELECT rev, length(payload)::bigint FROM revisions WHERE" VEXO_KEY " ORDER BY rev", 2};
// Returns the size of what it removed, which prune() adds up for kShrink. Pictures and solutions
// of the revision go with it through their foreign keys.
constexpr Statement kDropOne{"drop_one",
                             "DELETE FROM revisions WHERE" VEXO_KEY " AND rev = $3 RETURNING length(payload)::bigint", 3};
// Takes a whole round of kDropOne deletions off the level's totals at once.
constexpr Statement kShrink{"shrink",
                            "UPDATE levels SET revisions = revisions - $3, bytes = bytes - $4 WHERE" VEXO_KEY, 4};
// A level whose revisions were all deleted keeps its row, and the test for revisions > 0 makes it
// count as not found here. The flag arrives as a number, 1 or 0, because the third parameter is
// declared as bigint.
constexpr Statement kHide{"hide", "UPDATE levels SET hidden = ($3 = 1) WHERE" VEXO_KEY " AND revisions > 0", 3};
// Holds the level's row until the transaction ends. Saves and restores update the same row, so
// they wait for it.
constexpr Statement kLock{"lock", "SELECT 1 FROM levels WHERE" VEXO_KEY " FOR UPDATE", 2};
constexpr Statement kDelete{"delete",
                            "DELETE FROM revisions WHERE" VEXO_KEY " AND rev = $3 RETURNING length(payload)::bigint", 3};
// After a delete: the newest revision left is the latest.
constexpr Statement kRefresh{"refresh",
                             "UPDATE levels SET revisions = revisions - 1, bytes = bytes - $3,"
                             " latest_rev = COALESCE((SELECT max(rev) FROM revisions WHERE" VEXO_KEY "), 0),"
                             " saved_ms = COALESCE((SELECT saved_ms FROM revisions WHERE" VEXO_KEY
                             " ORDER BY rev DESC LIMIT 1), saved_ms) WHERE" VEXO_KEY,
                             3};
// The latest revision's number: what a cached payload is checked against.
constexpr Statement kLatestRev{"latest_rev",
                               "SELECT latest_rev FROM levels WHERE" VEXO_KEY " AND revisions > 0 AND NOT hidden", 2};
// The number and the payload come from one statement and so belong together, even if a save lands
// between this and an earlier query.
constexpr Statement kLatest{"latest",
                            "SELECT l.latest_rev, r.payload FROM levels l JOIN revisions r ON r.shelf = l.shelf AND"
                            " r.level = l.level AND r.rev = l.latest_rev WHERE l.shelf = $1 AND l.level = $2 AND"
                            " NOT l.hidden",
                            2};
// length() gives a 4-byte integer, and the cast widens it to the 8 bytes that int8() reads;
// without it the size would come out as 0. A restored_from of 0 stands for an ordinary save.
constexpr Statement kHistory{"history",
                             "SELECT rev, saved_ms, length(payload)::bigint, COALESCE(restored_from, 0)"
                             " FROM revisions WHERE shelf = $1 AND level = $2 ORDER BY rev",
                             2};
constexpr Statement kHidden{"hidden", "SELECT hidden FROM levels WHERE" VEXO_KEY, 2};
constexpr Statement kAllLatest{"all_latest",
                               "SELECT l.shelf, l.level, l.latest_rev, r.payload FROM levels l JOIN revisions r"
                               " ON r.shelf = l.shelf AND r.level = l.level AND r.rev = l.latest_rev"
                               " WHERE NOT l.hidden" VEXO_LEVEL_ORDER("l."),
                               0};
// Answered from the totals in `levels` alone, without touching the revisions.
constexpr Statement kSummaries{"summaries",
                               "SELECT shelf, level, revisions, latest_rev, saved_ms FROM levels"
                               " WHERE revisions > 0 AND NOT hidden" VEXO_LEVEL_ORDER(""),
                               0};
// Hidden levels are included, unlike in kAllLatest, so that a copy made through it loses nothing.
constexpr Statement kAllRevisions{"all_revisions",
                                  "SELECT shelf, level, rev, saved_ms, COALESCE(restored_from, 0), payload"
                                  " FROM revisions" VEXO_LEVEL_ORDER("") ", rev",
                                  0};
// NULLIF undoes the COALESCE used when reading: an origin of 0 is stored as NULL again.
constexpr Statement kImport{"import",
                            "INSERT INTO revisions (shelf, level, rev, saved_ms, restored_from, payload)"
                            " VALUES ($1, $2, $3, $4, NULLIF($5, 0), $6)",
                            6};
// Builds the rows of `levels` from the copied revisions, so it has to run after them. The
// subscript [1] picks the time of the highest revision number, which need not be the largest time.
// Numbering continues from the highest number copied.
constexpr Statement kImportLevels{"import_levels",
                                  "INSERT INTO levels (shelf, level, last_rev, latest_rev, saved_ms, revisions, bytes)"
                                  " SELECT shelf, level, max(rev), max(rev), (array_agg(saved_ms ORDER BY rev DESC))[1],"
                                  " count(*), sum(length(payload)) FROM revisions GROUP BY shelf, level",
                                  0};
constexpr Statement kImportHidden{"import_hidden", "UPDATE levels SET hidden = true WHERE" VEXO_KEY, 2};
// The join with `levels` is there for the hidden flag: an old revision of a hidden level gives no
// row, just like one that does not exist.
constexpr Statement kRevision{"revision",
                              "SELECT r.payload FROM revisions r JOIN levels l ON l.shelf = r.shelf AND l.level = r.level"
                              " WHERE r.shelf = $1 AND r.level = $2 AND r.rev = $3 AND NOT l.hidden",
                              3};
// $1 the shelf or NULL for both, $2 the LIKE pattern of the name (ILIKE: any case, as SQLite's LIKE).
#define VEXO_MATCHING \
  " FROM levels WHERE revisions > 0 AND NOT hidden AND ($1::text IS NULL OR shelf = $1) AND level ILIKE $2 ESCAPE '\\'"
// Proven: the latest revision has a proven solution. These statements read the solutions' table,
// so their names say "solution" (prepared only where the table is).
#define VEXO_PROVEN                                                                                  \
  " AND EXISTS (SELECT 1 FROM solutions s WHERE s.shelf = levels.shelf AND s.level = levels.level" \
  " AND s.rev = levels.latest_rev AND s.proven)"
// Gives at most one row for each shelf, and none for a shelf without a match, so the caller has to
// start its counts from zero.
constexpr Statement kCountLevels{"count_levels", "SELECT shelf, count(*)" VEXO_MATCHING " GROUP BY shelf", 2};
// The name contains "solution" so that prepare() leaves this out on a schema without that table.
constexpr Statement kCountProven{"count_with_solution", "SELECT shelf, count(*)" VEXO_MATCHING VEXO_PROVEN " GROUP BY shelf",
                                 2};
// Builds one page query from an extra condition and an order. The filter is the one the counting
// statements use, so a page and its total speak of the same levels.
#define VEXO_FIND(name, where, order)                                                                          \
  Statement {                                                                                                  \
    name, "SELECT shelf, level, revisions, latest_rev, saved_ms" VEXO_MATCHING where " ORDER BY " order \
          " LIMIT $3 OFFSET $4",                                                                               \
        4                                                                                                      \
  }
// The CASE keeps the cast away from names, which are not numbers and would make the query fail.
// Sorting by the number puts slot 2 before slot 10, which text order would not.
#define VEXO_SLOT_NUMBER "CASE WHEN shelf = 'slot' THEN level::integer END"
// The same columns and directions as the index levels_recent, so the database can read a page from
// the index in order. At equal times slots come before names, because "slot" sorts after "name"
// and the order is descending.
#define VEXO_BY_RECENT "saved_ms DESC, shelf DESC, level"
// false sorts before true, so slots lead. Names are ordered without regard to case, and the exact
// spelling settles ties, which keeps the order fixed from one page to the next.
#define VEXO_BY_SLOT "shelf <> 'slot', " VEXO_SLOT_NUMBER ", lower(level), level"
// The opposite test puts names first and slots after them.
#define VEXO_BY_NAME "shelf = 'slot', " VEXO_SLOT_NUMBER ", lower(level), level"
// find_levels() picks an entry by the numeric value of query.order, so the entries must stand in
// the order of that enum's values.
constexpr Statement kFindLevels[] = {
    VEXO_FIND("find_recent", "", VEXO_BY_RECENT),
    VEXO_FIND("find_by_slot", "", VEXO_BY_SLOT),
    VEXO_FIND("find_by_name", "", VEXO_BY_NAME),
};
// Has to keep the same order as kFindLevels, because the same index selects from either.
constexpr Statement kFindProven[] = {
    VEXO_FIND("find_recent_with_solution", VEXO_PROVEN, VEXO_BY_RECENT),
    VEXO_FIND("find_by_slot_with_solution", VEXO_PROVEN, VEXO_BY_SLOT),
    VEXO_FIND("find_by_name_with_solution", VEXO_PROVEN, VEXO_BY_NAME),
};
#undef VEXO_BY_NAME
#undef VEXO_BY_SLOT
#undef VEXO_BY_RECENT
#undef VEXO_FIND
#undef VEXO_PROVEN
#undef VEXO_MATCHING
#undef VEXO_SLOT_NUMBER
#undef VEXO_LEVEL_ORDER
#undef VEXO_KEY

// Times of claims are the database's, so stores on machines whose clocks differ agree.
#define VEXO_NOW "(extract(epoch FROM clock_timestamp()) * 1000)::bigint"
// Expects shelf, level and revision as the first three parameters.
#define VEXO_PICTURE " FROM pictures WHERE shelf = $1 AND level = $2 AND rev = $3"
// The database's present time comes along in the last column, so picture_of() can compare until_ms
// with the clock that wrote it.
constexpr Statement kPicture{"picture", "SELECT state, claims, failures, until_ms, png, " VEXO_NOW VEXO_PICTURE, 3};
// $4 the lease, $5 the most claims. Mirrors picture_of(): taken when it would be State::none.
constexpr Statement kClaimPicture{
    "claim_picture",
    "INSERT INTO pictures AS p (shelf, level, rev, state, png, claims, failures, until_ms, reason)"
    " VALUES ($1, $2, $3, 'drawing', NULL, 1, 0, " VEXO_NOW " + $4, NULL)"
    " ON CONFLICT (shelf, level, rev) DO UPDATE SET state = 'drawing', claims = p.claims + 1,"
    " until_ms = EXCLUDED.until_ms WHERE p.until_ms <= " VEXO_NOW " AND p.claims < $5"
    " AND (p.state = 'drawing' OR (p.state = 'failed' AND p.failures < 2)) RETURNING claims",
    5};
// Does not insist on the state 'drawing': a picture that arrives after its claim was marked as
// failed is still kept. A picture that is ready is not replaced, so the first one to arrive stays.
constexpr Statement kKeepPicture{"keep_picture",
                                 "UPDATE pictures SET state = 'ready', png = $4, until_ms = 0, reason = NULL"
                                 " WHERE shelf = $1 AND level = $2 AND rev = $3 AND state <> 'ready'",
                                 4};
// $4 the wait before the retry, $5 1 for no retry, $6 the reason.
constexpr Statement kFailPicture{
    "fail_picture",
    "UPDATE pictures SET state = 'failed', failures = CASE WHEN $5 = 1 THEN 2 ELSE failures + 1 END,"
    " until_ms = " VEXO_NOW " + $4, reason = $6 WHERE shelf = $1 AND level = $2 AND rev = $3 AND state = 'drawing'",
    6};
#undef VEXO_PICTURE
#undef VEXO_NOW
// A solution waits in place of one that waits, never of a proven one, and only for a revision
// that exists.
constexpr Statement kAddSolution{"add_solution",
                                 "INSERT INTO solutions AS s (shelf, level, rev, frames, proven, saved_ms, script)"
                                 " SELECT shelf, level, rev, $4, false, $5, $6 FROM revisions"
                                 " WHERE shelf = $1 AND level = $2 AND rev = $3"
                                 " ON CONFLICT (shelf, level, rev) DO UPDATE SET frames = EXCLUDED.frames,"
                                 " saved_ms = EXCLUDED.saved_ms, script = EXCLUDED.script WHERE NOT s.proven"
                                 " RETURNING 1",
                                 6};
// Comparing the script ties the verdict to what was checked. If another solution has replaced it
// meanwhile, no row matches and the newer one goes on waiting for its own check.
constexpr Statement kProveSolution{"prove_solution",
                                   "UPDATE solutions SET proven = true WHERE shelf = $1 AND level = $2 AND rev = $3"
                                   " AND NOT proven AND script = $4",
                                   4};
// Removes a solution that did not hold, again only if it is still the very script that was checked
// and has not been proven.
constexpr Statement kDropSolution{"drop_solution",
                                  "DELETE FROM solutions WHERE shelf = $1 AND level = $2 AND rev = $3"
                                  " AND NOT proven AND script = $4",
                                  4};
// The boolean is turned into a bigint so that int8() can read it; a binary boolean is a single
// byte, which int8() would turn into 0.
constexpr Statement kSolution{"solution",
                              "SELECT (CASE WHEN proven THEN 1 ELSE 0 END)::int8, frames, script FROM solutions"
                              " WHERE shelf = $1 AND level = $2 AND rev = $3",
                              3};
constexpr Statement kProvenFrames{"proven_frames",
                                  "SELECT frames FROM solutions WHERE shelf = $1 AND level = $2 AND rev = $3"
                                  " AND proven",
                                  3};
// $1: 1 for the waiting ones only.
constexpr Statement kAllSolutions{"all_solutions",
                                  "SELECT shelf, level, rev, frames, script, (CASE WHEN proven THEN 1 ELSE 0 END)::int8"
                                  " FROM solutions WHERE $1 = 0 OR NOT proven ORDER BY saved_ms",
                                  1};
// Copies the proven flag as well, whereas kAddSolution starts every solution as not proven.
constexpr Statement kImportSolution{"import_solution",
                                    "INSERT INTO solutions (shelf, level, rev, frames, proven, saved_ms, script)"
                                    " VALUES ($1, $2, $3, $4, $5 <> 0, $6, $7)",
                                    7};

// PQprepare reads as many entries as the statement has parameters, so a statement may share a
// longer array if its own types match the beginning. kHistory uses the first two entries,
// kRevision three and kImport all six.
constexpr Oid kTypes[] = {kText, kText, kInt8, kInt8, kInt8, kBytea};
constexpr Oid kSettleTypes[] = {kText, kText, kInt8, kBytea};
constexpr Oid kImportSolutionTypes[] = {kText, kText, kInt8, kInt8, kInt8, kInt8, kBytea};
constexpr Oid kInt8Types[] = {kInt8};
// The payload is the fourth parameter here, and the prunes flag comes after it.
constexpr Oid kAppendTypes[] = {kText, kText, kInt8, kBytea, kInt8};
constexpr Oid kRestoreTypes[] = {kText, kText, kInt8, kInt8, kInt8};
// The first parameter may be NULL, and the declared type lets the server know what it is even
// then.
constexpr Oid kFindTypes[] = {kText, kText, kInt8, kInt8};
// For statements on one level with one or two numbers after the key, such as kHide with one and
// kShrink with two.
constexpr Oid kKeyIntTypes[] = {kText, kText, kInt8, kInt8};
constexpr Oid kPictureTypes[] = {kText, kText, kInt8, kInt8, kInt8, kText};
constexpr Oid kKeepTypes[] = {kText, kText, kInt8, kBytea};

// The two words match the CHECK constraints of the tables, and shelf_of() turns them back. Both
// are literals, so the pointer stays valid and the text is NUL-terminated, as run() needs.
const char* shelf_text(Shelf shelf) { return shelf == Shelf::slot ? "slot" : "name"; }

// The clock of this machine, used for the times of saves and solutions. Claims on pictures use the
// database's clock instead, since several stores compare those.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Results come in binary: bytes as stored, whole numbers as 8 bytes, most significant first.
std::string_view bytes(const PGresult* r, int row, int col) {
  // The view points into the result and ends with it, so anything kept longer has to be copied. A
  // NULL column comes out as an empty view.
  return std::string_view(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)));
}

std::int64_t int8(const PGresult* r, int row, int col) {
  // Anything that is not 8 bytes wide, a NULL included, reads as 0. A column of another integer
  // type therefore needs a cast to bigint in its statement.
  if (PQgetlength(r, row, col) != 8) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, col));
  std::uint64_t v = 0;
  // Shifts the bytes in from the front: a value ending in the bytes 1 and 2 becomes 1 * 256 + 2 =
  // 258. Working unsigned keeps the shifts well defined, and the cast at the end restores the
  // sign.
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return static_cast<std::int64_t>(v);
}

Shelf shelf_of(std::string_view text) { return text == "slot" ? Shelf::slot : Shelf::named; }

// A row of shelf, level, revision count, last revision and its time.
LevelSummary summary_row(const PGresult* r, int row) {
  // The fourth column is the latest revision still kept, so after a delete l.last_rev can be lower
  // than the last number the level has given out.
  LevelSummary l;
  l.key.shelf = shelf_of(bytes(r, row, 0));
  l.key.id.assign(bytes(r, row, 1));
  l.revisions = int8(r, row, 2);
  l.last_rev = int8(r, row, 3);
  l.saved_ms = int8(r, row, 4);
  return l;
}

std::string message_of(PGconn* db) {
  // libpq's messages end in a newline and may span several lines. The end is trimmed and inner
  // breaks become blanks, so an error stays on one line.
  std::string m = PQerrorMessage(db);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  for (char& c : m)
    if (c == '\n') c = ' ';
  return m;
}

}  // namespace

// Decides between the two kinds of store. Only these two prefixes in lower case count, and
// everything else is taken for an SQLite path.
bool is_postgres_uri(std::string_view db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

// Owns one libpq connection and the statements prepared on it. Prepared statements belong to the
// connection, so each new one has to go through connect() and then prepare() before run() can be
// used.
struct PgStorage::Connection {
  PGconn* db = nullptr;

  // PQfinish accepts a null pointer, so a Connection that never connected can be destroyed as
  // well.
  ~Connection() { PQfinish(db); }

  // A failure on a connection that broke is the database going away, not the statement's.
  std::string error(const char* what) const {
    return (broken() ? std::string(kUnavailable) : std::string()) + what + ": " + message_of(db);
  }
  // PQstatus reports a null connection as bad, so one that was never made counts as broken too.
  bool broken() const { return PQstatus(db) != CONNECTION_OK; }

  // Reads what the server sent while the connection sat idle: a restarted or stopped server
  // has closed it, which only shows once read. libpq's socket never blocks here.
  bool still_open() { return PQconsumeInput(db) == 1 && !broken(); }

  std::string connect(const std::string& uri) {
    // A host that does not answer must not hold a request for the system's TCP timeout; a
    // connect_timeout in the URI comes later and wins.
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    // The whole URI goes in as dbname, which libpq expands into its parts because the last
    // argument below is 1.
    const char* values[] = {kConnectTimeout, uri.c_str(), nullptr};
    db = PQconnectdbParams(keys, values, 1);
    // libpq gives a null pointer only when it cannot allocate; any other failure comes as an
    // object with a bad status and a message.
    if (!db) return "cannot connect to the database: out of memory";
    if (PQstatus(db) != CONNECTION_OK) return std::string(kUnavailable) + "cannot connect to the database: " + message_of(db);
    // "relation already exists, skipping" and the like are not worth a line on stderr.
    PQsetNoticeProcessor(db, [](void*, const char*) {}, nullptr);
    return "";
  }

  // Runs a statement without parameters; "" when it ended with `want`.
  std::string command(const char* sql, const char* what, ExecStatusType want = PGRES_COMMAND_OK) {
    // PQexec accepts several statements in one text, which the schema steps rely on, and it stops
    // at the first that fails. The result is that of the last statement run, so `want` has to fit
    // that one.
    Result r(PQexec(db, sql));
    return r && PQresultStatus(r.get()) == want ? "" : error(what);
  }

  // Every statement; those of the pictures only when the database has their table.
  std::string prepare(bool pictures = true, bool solutions = true) {
    // A statement missing from this list fails when it is first run, so each new one needs an
    // entry, with types that fit its parameters in order. Statements without parameters take
    // nullptr.
    const std::pair<Statement, const Oid*> all[] = {
        {kAppend, kAppendTypes}, {kRestore, kRestoreTypes}, {kLatest, kTypes},   {kHistory, kTypes},
        {kAllLatest, nullptr},   {kSummaries, nullptr},     {kAllRevisions, nullptr}, {kImport, kTypes},
        {kImportLevels, nullptr}, {kRevision, kTypes}, {kCountLevels, kTypes},
        {kFindLevels[0], kFindTypes}, {kFindLevels[1], kFindTypes}, {kFindLevels[2], kFindTypes},
        {kPrune, kKeyIntTypes}, {kHide, kKeyIntTypes}, {kLock, kTypes}, {kDelete, kKeyIntTypes},
        {kRefresh, kKeyIntTypes}, {kLatestRev, kTypes}, {kHidden, kTypes}, {kImportHidden, kTypes},
        {kPair, kKeyIntTypes}, {kOldest, kTypes}, {kDropOne, kKeyIntTypes}, {kShrink, kKeyIntTypes},
        {kPicture, kPictureTypes}, {kClaimPicture, kPictureTypes}, {kKeepPicture, kKeepTypes},
        {kFailPicture, kPictureTypes},
        {kAddSolution, kTypes}, {kProveSolution, kSettleTypes}, {kDropSolution, kSettleTypes},
        {kSolution, kTypes}, {kProvenFrames, kTypes}, {kAllSolutions, kInt8Types},
        {kImportSolution, kImportSolutionTypes}, {kCountProven, kTypes},
        {kFindProven[0], kFindTypes}, {kFindProven[1], kFindTypes}, {kFindProven[2], kFindTypes}};
    for (const auto& [s, types] : all) {
      // On an older read-only schema the pictures' table is missing, and preparing a statement
      // that reads it would fail and make the whole connection useless.
      if (!pictures && std::string_view(s.name).find("picture") != std::string_view::npos) continue;
      if (!solutions && std::string_view(s.name).find("solution") != std::string_view::npos) continue;
      Result r(PQprepare(db, s.name, s.sql, s.params, types));
      if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return error("cannot prepare a statement");
    }
    return "";
  }

  // Runs a prepared statement. Parameters go as text (each a NUL-terminated string), except the
  // payload, parameter number `binary` counting from 0, which goes as its bytes.
  Result run(const Statement& s, std::initializer_list<std::string_view> params, int binary = -1) {
    // Seven places, as many as kImportSolution takes, the statement with the most parameters. One
    // with more would need larger arrays.
    const char* values[7];
    int lengths[7];
    int formats[7];
    int i = 0;
    for (const std::string_view p : params) {
      // A view without data passes a null pointer, which libpq sends as SQL NULL. For text
      // parameters libpq ignores the length and reads up to the NUL, so a view into the middle of
      // a longer string must not be passed as text. The payload may contain zero bytes, because it
      // goes as binary with its length.
      values[i] = p.data();
      lengths[i] = static_cast<int>(p.size());
      formats[i] = i == binary ? 1 : 0;
      ++i;
    }
    // The last argument asks for binary results, which bytes() and int8() expect. The values are
    // sent within this call, so temporaries made in the caller's argument list live long enough.
    return Result(PQexecPrepared(db, s.name, i, values, lengths, formats, 1));
  }
};

// A connection of the pool for one call. It goes back to the pool when the call ends, or is
// dropped when it broke; either way exactly once.
class PgStorage::Lease {
 public:
  // A failed take() leaves c_ empty and the reason in `error`, so callers test the lease before
  // they use it.
  Lease(PgStorage& owner, std::string& error) : owner_(owner), c_(owner.take(error)) {}
  ~Lease() {
    // Runs on every way out of a method, errors included. give_back() looks only at whether the
    // connection broke, so a method that began a transaction has to end it before its lease goes,
    // or the next user would land inside it.
    if (c_) owner_.give_back(std::move(c_));
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  explicit operator bool() const { return c_ != nullptr; }
  Connection* operator->() const { return c_.get(); }
  Connection& get() const { return *c_; }

 private:
  // The store has to outlive its leases, since they return their connections to it.
  PgStorage& owner_;
  std::unique_ptr<Connection> c_;
};

// Does the schema work in one transaction on the first connection. `error` carries the first
// failure through the steps, each of which runs only while it is empty. After a failure the
// rollback path finds out whether the database merely refuses writes and, if so, opens the store
// read-only on the schema it finds.
std::unique_ptr<PgStorage> PgStorage::open(const std::string& uri, std::string& error) {
  std::unique_ptr<PgStorage> storage(new PgStorage(uri));
  auto c = std::make_unique<Connection>();
  error = c->connect(uri);
  if (!error.empty()) {
    if (is_unavailable(error)) error.erase(0, kUnavailable.size());  // at start-up the reason is plain enough
    return nullptr;
  }

  error = c->command("BEGIN", "cannot read the database");
  // A SELECT returns rows, hence the other status. The lock belongs to the transaction, so COMMIT
  // or ROLLBACK releases it and a store that waited then sees the finished schema.
  if (error.empty()) error = c->command(kSchemaLock, "cannot lock the schema", PGRES_TUPLES_OK);
  if (error.empty()) error = c->command(kSchemaTable, "cannot create the tables");
  int version = 0;
  if (error.empty()) {
    // Plain PQexec gives its results as text, unlike run(), so the number goes through atoi and
    // not int8().
    Result r(PQexec(c->db, "SELECT max(version) FROM vexo_schema"));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
      error = c->error("cannot read the database");
    else if (!PQgetisnull(r.get(), 0, 0))
      version = std::atoi(PQgetvalue(r.get(), 0, 0));
  }
  // Statements written for an older schema might misread a newer one, so the store refuses it. On
  // a writable database the error then passes through the rollback below to the caller.
  if (error.empty() && version > kSchemaVersion)
    error = "the database was made by a newer vexo-store (schema " + std::to_string(version) + ")";
  // `version` is also the index of the next step, as steps count from 1 and the array from 0: at
  // version 2 the loop runs kSteps[2] and kSteps[3].
  for (int step = version; error.empty() && step < kSchemaVersion; ++step)
    error = c->command(kSteps[step], step == 0 ? "cannot create the tables" : "cannot upgrade the tables");
  if (error.empty() && version < kSchemaVersion) {
    // Leaves a single row with the new version. It is part of the same transaction as the steps,
    // so the recorded version and the tables cannot disagree.
    const std::string record =
        "DELETE FROM vexo_schema; INSERT INTO vexo_schema (version) VALUES (" + std::to_string(kSchemaVersion) + ")";
    error = c->command(record.c_str(), "cannot upgrade the tables");
  }
  if (error.empty()) error = c->command("COMMIT", "cannot create the tables");
  if (!error.empty()) {
    // The rollback's own result is dropped, so `error` keeps the first failure. Without the
    // rollback, the server would refuse the queries below as part of a failed transaction.
    c->command("ROLLBACK", "");
    // A server that takes no writes (a standby, default_transaction_read_only) still serves
    // loads and the gallery from a schema made before.
    Result ro(PQexec(c->db, "SHOW transaction_read_only"));
    if (!ro || PQresultStatus(ro.get()) != PGRES_TUPLES_OK || PQntuples(ro.get()) != 1 ||
        std::string_view(PQgetvalue(ro.get(), 0, 0)) != "on")
      return nullptr;
    // Read again, because on a read-only server the first attempt may have failed at creating the
    // table, before the version was known.
    Result r(PQexec(c->db, "SELECT max(version) FROM vexo_schema"));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0))
      return nullptr;
    version = std::atoi(PQgetvalue(r.get(), 0, 0));
    if (version > kSchemaVersion) {
      error = "the database was made by a newer vexo-store (schema " + std::to_string(version) + ")";
      return nullptr;
    }
    // Before the second step there is nothing the statements can read.
    if (version < 2) return nullptr;
    // Being non-empty is what marks the store as read-only; each writing method tests it. The text
    // keeps the reason for refused().
    storage->read_only_ = "the database is read-only: " + error;
    storage->has_pictures_ = version >= 3;
    storage->has_solutions_ = version >= 4;
  }
  // In the read-only case this also overwrites `error`, which still holds the failed attempt to
  // write, so a store that opens returns with an empty message.
  error = c->prepare(storage->has_pictures_, storage->has_solutions_);
  if (!error.empty()) return nullptr;
  // The first connection counts as open and waits in the pool, so the first request need not
  // connect again.
  storage->open_ = 1;
  storage->idle_.push_back(std::move(c));
  return storage;
}

PgStorage::PgStorage(std::string uri) : uri_(std::move(uri)) {}

// Carries the kUnavailable prefix like a lost connection, so callers that test for it treat a
// refused write in the same way.
std::string PgStorage::refused() const {
  return std::string(kUnavailable) + "the store is read-only (" + read_only_ + ")";
}
PgStorage::~PgStorage() = default;

// Hands out an idle connection, or makes a new one while fewer than kMaxConnections exist, or
// waits for either. open_ counts the connections in the pool, those on loan and those being made.
// Each success has to be matched by one give_back(), which Lease sees to.
std::unique_ptr<PgStorage::Connection> PgStorage::take(std::string& error) {
  // Fixed once for the whole call, so being woken without getting a connection does not extend the
  // wait.
  const auto give_up = std::chrono::steady_clock::now() + kWaitForConnection;
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!idle_.empty()) {
      // Taken from the back, so the connection used last goes out first and the others stay idle.
      std::unique_ptr<Connection> c = std::move(idle_.back());
      idle_.pop_back();
      // Checking the connection and closing a dead one happen without the mutex, so other threads
      // can use the pool meanwhile. The lock is taken again before idle_ is looked at once more.
      lock.unlock();
      if (c->still_open()) return c;
      give_back(std::move(c));  // gone with a database restart: counted out, and a new one made
      lock.lock();
    }
    if (open_ < kMaxConnections) break;
    // Every connection busy for this long means the database hangs: the request fails rather
    // than the thread waiting on without end (which would also keep the server from stopping).
    if (!freed_.wait_until(lock, give_up, [&] { return !idle_.empty() || open_ < kMaxConnections; })) {
      error = std::string(kUnavailable) + "every connection stayed busy";
      return nullptr;
    }
  }
  // The place is reserved before the mutex is released. Connecting takes time, and other threads
  // arriving meanwhile would otherwise go beyond kMaxConnections.
  ++open_;
  lock.unlock();
  // The place of a connection lost earlier (the database restarted) is taken by a new one.
  auto c = std::make_unique<Connection>();
  error = c->connect(uri_);
  if (error.empty()) error = c->prepare(has_pictures_, has_solutions_);
  if (error.empty()) return c;
  // Gives back the place reserved above and wakes a waiting thread, which may then try for itself.
  // Without it, each failed attempt would use up one place for good.
  give_back(nullptr);  // not made, or failed to prepare: not for the pool either
  return nullptr;
}

// The one place a connection leaves the count: every connection taken comes back here once,
// whole (then kept) or broken or never made (then dropped).
void PgStorage::give_back(std::unique_ptr<Connection> c) {
  const bool keep = c && !c->broken();
  if (!keep) c.reset();  // closed outside the lock
  std::lock_guard lock(mutex_);
  if (keep) idle_.push_back(std::move(c));
  else --open_;
  // One connection or one place came free, so waking one waiter is enough.
  freed_.notify_one();
}

// Asks for the latest number first and fetches the payload only when the cache does not hold that
// number. An empty `payload` with no error means that there is nothing to show: the level was
// never saved, is hidden or has no revision left.
std::string PgStorage::latest(const LevelKey& key, std::optional<std::string>& payload) {
  payload.reset();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  // Revision numbers are never given twice, so a cached payload of the latest one's number is
  // the latest, whichever store or command wrote it; checking costs a row, not the payload.
  const Result latest = c->run(kLatestRev, {shelf_text(key.shelf), key.id});
  if (!latest || PQresultStatus(latest.get()) != PGRES_TUPLES_OK) return c->error("cannot load");
  if (PQntuples(latest.get()) == 0) return "";
  // The number is checked against the database each time, so a save, a restore or a delete by
  // another process is noticed at the next load.
  if (cache_.get(key, static_cast<std::uint64_t>(int8(latest.get(), 0, 0)), payload)) return "";
  const Result r = c->run(kLatest, {shelf_text(key.shelf), key.id});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot load");
  if (PQntuples(r.get()) == 1) {
    payload.emplace(bytes(r.get(), 0, 1));
    // Stored under the number from this row, not the one asked for before: if a save landed
    // between the two queries, the payload is the newer one and has to carry the newer number.
    cache_.put(key, static_cast<std::uint64_t>(int8(r.get(), 0, 0)), payload);
  }
  return "";
}

// Runs a save or restore statement and prunes after it, in one transaction when there are
// limits; `rev` stays 0 when the statement added no row.
std::string PgStorage::add_revision(Connection& c, const Statement& s, std::initializer_list<std::string_view> params,
                                    int binary, const LevelKey& key, std::int64_t& rev) {
  const Retention limits = retention_;
  const bool prunes = limits.limits();
  // With limits, the new revision and the pruning become visible together or not at all. The
  // statement locks the level's row until the commit, so a second save of the same level waits and
  // the totals handed to prune() stay true. Without limits the single statement is a transaction
  // of its own.
  if (prunes) {
    if (std::string e = c.command("BEGIN", "cannot save"); !e.empty()) return e;
  }
  const auto fail = [&](const char* what) {
    // The message is fetched before the rollback, which would replace it on the connection.
    std::string e = c.error(what);
    if (prunes) c.command("ROLLBACK", "");
    rev = 0;
    return e;
  };
  const Result r = c.run(s, params, binary);
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return fail("cannot save");
  // No row is not an error here: a restore of a revision that does not exist ends this way, and
  // append() makes its own check.
  if (PQntuples(r.get()) == 1) {
    rev = int8(r.get(), 0, 0);
    // Columns 1 to 3 are the level's revision count, bytes and pruned_to with the new revision
    // already counted in.
    if (prunes && !prune(c, key, rev, int8(r.get(), 0, 1), int8(r.get(), 0, 2), int8(r.get(), 0, 3)))
      return fail("cannot prune the revisions");
  }
  if (prunes) {
    if (std::string e = c.command("COMMIT", "cannot save"); !e.empty()) {
      // The caller must not learn a number whose revision was not confirmed.
      rev = 0;
      return e;
    }
  }
  return "";
}

// As SqliteStorage does it: the first save under a count weighs every revision, each later one
// the revision it pushes out of the newest N; then the oldest go until the bytes fit.
bool PgStorage::prune(Connection& c, const LevelKey& key, std::int64_t rev, std::int64_t revisions,
                      std::int64_t bytes, std::int64_t pruned_to) {
  const Retention limits = retention_;
  const std::string shelf = shelf_text(key.shelf), n = std::to_string(limits.keep_newest);
  // What drop() deletes one at a time is added up here and taken off the level's row once, at the
  // end.
  std::int64_t dropped = 0, freed = 0;
  const auto drop = [&](std::int64_t gone) {
    const Result r = c.run(kDropOne, {shelf, key.id, std::to_string(gone)});
    // Exactly one row must go. Any other outcome would put the totals out of step with the table,
    // so the whole save is undone.
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return false;
    ++dropped;
    freed += int8(r.get(), 0, 0);
    return true;
  };
  if (limits.keep_newest > 0 && revisions > limits.keep_newest) {
    // pruned_to differs when the count setting changed or when a write without limits came in
    // between, which sets it to 0. The revisions may then be in any state, so kPrune weighs them
    // all. Its byte limit is passed as 0, for none, because the part below handles bytes in both
    // cases.
    if (pruned_to != limits.keep_newest) {
      const Result r = c.run(kPrune, {shelf, key.id, n, "0"});
      if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return false;
      bytes = int8(r.get(), 0, 0);  // the row is already counted down
    } else {
      // Earlier saves already left the older ones in order, so only the revision just pushed out
      // of the newest N needs a look. With N = 3 and revisions 10, 9, 8 and 7, the pair is 8 and
      // 7. If both are of one day, 7 goes; otherwise 7 is the newest of its day and stays.
      const Result r = c.run(kPair, {shelf, key.id, n});
      if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return false;
      if (PQntuples(r.get()) == 2 && int8(r.get(), 0, 1) / kDayMs == int8(r.get(), 1, 1) / kDayMs &&
          !drop(int8(r.get(), 1, 0)))
        return false;
    }
  }
  if (limits.max_bytes > 0 && bytes - freed > limits.max_bytes) {
    const Result r = c.run(kOldest, {shelf, key.id});
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return false;
    // With sizes 40, 30 and 50 from the oldest and a limit of 90, the total is 120: dropping 40
    // leaves 80, and the loop stops. The comparison with `rev` keeps the new revision even when it
    // is larger than the limit by itself.
    std::int64_t left = bytes - freed;
    for (int i = 0; i < PQntuples(r.get()) && left > limits.max_bytes && int8(r.get(), i, 0) != rev; ++i) {
      left -= int8(r.get(), i, 1);
      if (!drop(int8(r.get(), i, 0))) return false;
    }
  }
  // kPrune corrects the totals itself, so when nothing was dropped one by one there is nothing
  // left to write.
  if (dropped == 0) return true;
  const Result r = c.run(kShrink, {shelf, key.id, std::to_string(dropped), std::to_string(freed)});
  return r && PQresultStatus(r.get()) == PGRES_COMMAND_OK;
}

std::string PgStorage::append(const LevelKey& key, std::string_view payload, std::int64_t& rev) {
  rev = 0;
  // Tested before a connection is taken, so a refused write does not occupy the pool.
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const std::string ms = std::to_string(now_ms());
  // The 3 marks the payload, the fourth value, as the one sent in binary.
  error = add_revision(c.get(), kAppend, {shelf_text(key.shelf), key.id, ms, payload, prunes_flag()}, 3, key, rev);
  // kAppend inserts or updates in every case, so a missing row is a failure here, while for
  // restore() it means an unknown revision.
  if (error.empty() && rev == 0) error = "cannot save: no revision made";
  return error;
}

std::string PgStorage::restore(const LevelKey& key, std::int64_t rev, std::int64_t& new_rev) {
  new_rev = 0;
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const std::string from = std::to_string(rev), ms = std::to_string(now_ms());
  // A revision that does not exist gives "" with new_rev still 0, so the caller has to look at
  // both. No value goes in binary, since the payload is copied within the database.
  return add_revision(c.get(), kRestore, {shelf_text(key.shelf), key.id, from, ms, prunes_flag()}, -1, key, new_rev);
}

std::string PgStorage::set_hidden(const LevelKey& key, bool hidden, bool& found) {
  found = false;
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kHide, {shelf_text(key.shelf), key.id, hidden ? "1" : "0"});
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return c->error("cannot change the level");
  // PQcmdTuples gives the number of changed rows as text. A row counts even if the flag already
  // had that value, so hiding a hidden level again still reports it as found.
  found = std::string_view(PQcmdTuples(r.get())) != "0";
  return "";
}

// Locks the level, deletes the revision and corrects the level's row in one transaction. Deleting
// the latest revision brings back the one before: of 1 to 5, deleting 5 makes 4 the latest, yet
// the next save becomes 6 because last_rev is left alone.
std::string PgStorage::delete_revision(const LevelKey& key, std::int64_t rev, bool& found) {
  found = false;
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const std::string n = std::to_string(rev);
  error = c->command("BEGIN", "cannot delete");
  // The level's row first: a save of the same level waits, so the latest found below stays so.
  if (error.empty()) {
    const Result r = c->run(kLock, {shelf_text(key.shelf), key.id});
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) error = c->error("cannot delete");
  }
  // -1 stands for no such revision. A size of 0 would be a real, empty payload and has to count as
  // found.
  std::int64_t size = -1;
  if (error.empty()) {
    const Result r = c->run(kDelete, {shelf_text(key.shelf), key.id, n});
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) error = c->error("cannot delete");
    else if (PQntuples(r.get()) == 1) size = int8(r.get(), 0, 0);
  }
  // Skipped when nothing was deleted, because kRefresh takes one off the revision count without
  // looking.
  if (error.empty() && size >= 0) {
    const Result r = c->run(kRefresh, {shelf_text(key.shelf), key.id, std::to_string(size)});
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) error = c->error("cannot delete");
  }
  // Also ends the transaction when no revision was found, so the connection returns to the pool
  // clean of it.
  if (error.empty()) error = c->command("COMMIT", "cannot delete");
  if (!error.empty()) {
    c->command("ROLLBACK", "");
    return error;
  }
  // Set after the commit, so a caller that sees true knows that the deletion holds.
  found = size >= 0;
  return "";
}

// Gives the revisions of hidden levels too and reports the flag beside them; history() builds on
// it and clears the list for those. A level that does not exist gives an empty list and no error.
std::string PgStorage::all_revisions(const LevelKey& key, std::vector<Revision>& revisions, bool& hidden) {
  revisions.clear();
  hidden = false;
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result h = c->run(kHidden, {shelf_text(key.shelf), key.id});
  if (!h || PQresultStatus(h.get()) != PGRES_TUPLES_OK) return c->error("cannot read the history");
  // Booleans come in binary as one byte.
  hidden = PQntuples(h.get()) == 1 && PQgetlength(h.get(), 0, 0) == 1 && PQgetvalue(h.get(), 0, 0)[0] != 0;
  const Result r = c->run(kHistory, {shelf_text(key.shelf), key.id});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the history");
  for (int i = 0; i < PQntuples(r.get()); ++i)
    revisions.push_back(Revision{int8(r.get(), i, 0), int8(r.get(), i, 1), int8(r.get(), i, 2), int8(r.get(), i, 3)});
  return "";
}

std::string PgStorage::history(const LevelKey& key, std::vector<Revision>& revisions) {
  bool hidden = false;
  std::string error = all_revisions(key, revisions, hidden);
  if (hidden) revisions.clear();
  return error;
}

// The whole result is in memory before the first visit. The payload is a view into it, so `visit`
// has to copy what it keeps, and the connection stays on loan until the last visit returns.
std::string PgStorage::for_each_latest(
    const std::function<bool(const LevelKey& key, std::int64_t rev, std::string_view payload)>& visit) {
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kAllLatest, {});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the levels");
  LevelKey key;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    key.shelf = shelf_of(bytes(r.get(), i, 0));
    key.id.assign(bytes(r.get(), i, 1));
    // A visitor that returns false ends the walk early, which is not an error.
    if (!visit(key, int8(r.get(), i, 2), bytes(r.get(), i, 3))) break;
  }
  return "";
}

std::string PgStorage::summaries(std::vector<LevelSummary>& levels) {
  levels.clear();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kSummaries, {});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the levels");
  for (int i = 0; i < PQntuples(r.get()); ++i) levels.push_back(summary_row(r.get(), i));
  return "";
}

// A hidden level, an unknown level and an unknown revision look the same to the caller: no error
// and no payload.
std::string PgStorage::revision(const LevelKey& key, std::int64_t rev, std::optional<std::string>& payload) {
  payload.reset();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kRevision, {shelf_text(key.shelf), key.id, std::to_string(rev)});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot load");
  if (PQntuples(r.get()) == 1) payload.emplace(bytes(r.get(), 0, 0));
  return "";
}

// Counts the matches on each shelf, then fetches one page of them. The two statements are not in
// one transaction, so a save in between can make the total and the page differ slightly.
std::string PgStorage::find_levels(const LevelQuery& query, std::vector<LevelSummary>& levels, LevelCounts& counts) {
  levels.clear();
  counts = LevelCounts{};
  // A store of a schema before solutions holds no proven level.
  if (query.proven && !has_solutions_) return "";
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  // A view without data goes as SQL NULL.
  const std::string_view shelf = query.shelf ? std::string_view(shelf_text(*query.shelf)) : std::string_view();
  const std::string pattern = like_pattern(query.search);
  // The counts ignore limit and offset, so they give the totals a pager needs.
  const Result counted = c->run(query.proven ? kCountProven : kCountLevels, {shelf, pattern});
  if (!counted || PQresultStatus(counted.get()) != PGRES_TUPLES_OK) return c->error("cannot count the levels");
  for (int i = 0; i < PQntuples(counted.get()); ++i)
    (shelf_of(bytes(counted.get(), i, 0)) == Shelf::slot ? counts.slots : counts.named) = int8(counted.get(), i, 1);
  // With no page wanted, the counts alone are the answer.
  if (query.limit <= 0) return "";
  const std::string limit = std::to_string(query.limit), offset = std::to_string(query.offset);
  const Result r =
      c->run((query.proven ? kFindProven : kFindLevels)[static_cast<int>(query.order)], {shelf, pattern, limit, offset});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the levels");
  for (int i = 0; i < PQntuples(r.get()); ++i) levels.push_back(summary_row(r.get(), i));
  return "";
}

// Walks every revision, hidden levels included, in level order and then by number. All payloads
// are held in memory at once, so the cost grows with the whole store.
std::string PgStorage::for_each_revision(
    const std::function<bool(const LevelKey& key, const Revision& r, std::string_view payload)>& visit) {
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kAllRevisions, {});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the revisions");
  LevelKey key;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    key.shelf = shelf_of(bytes(r.get(), i, 0));
    key.id.assign(bytes(r.get(), i, 1));
    const std::string_view payload = bytes(r.get(), i, 5);
    // The size is taken from the payload at hand, which spares a column in the query.
    const Revision rev{int8(r.get(), i, 2), int8(r.get(), i, 3), static_cast<std::int64_t>(payload.size()),
                       int8(r.get(), i, 4)};
    if (!visit(key, rev, payload)) break;
  }
  return "";
}

// Goes through the pool like any request, so it also fails when no connection can be had in time.
// A read-only store passes, because only a read is tried.
std::string PgStorage::check() {
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  return c->command("SELECT 1", "cannot query", PGRES_TUPLES_OK);
}

std::string PgStorage::picture(const LevelKey& key, std::int64_t rev, Picture& picture) {
  picture = Picture{};
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kPicture, {shelf_text(key.shelf), key.id, std::to_string(rev)});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the picture");
  // No row means that nobody has claimed or drawn this picture, which the default Picture stands
  // for.
  if (PQntuples(r.get()) != 1) return "";
  const PictureRow row{std::string(bytes(r.get(), 0, 0)), static_cast<int>(int8(r.get(), 0, 1)),
                       static_cast<int>(int8(r.get(), 0, 2)), int8(r.get(), 0, 3)};
  // Column 5 is the database's time from the same query, so an expired claim is judged by the
  // clock that set its end.
  picture = picture_of(row, int8(r.get(), 0, 5));
  if (picture.state == Picture::State::ready) picture.png.assign(bytes(r.get(), 0, 4));
  return "";
}

// Tries to become the one that draws this picture for the next lease_ms milliseconds. The insert
// or update is a single statement, so of several stores asking at once just one gets a row back. A
// claim whose time has run out can be taken over until kMaxClaims is reached. A revision that no
// longer exists breaks the foreign key and comes back as an error.
std::string PgStorage::claim_picture(const LevelKey& key, std::int64_t rev, std::int64_t lease_ms, bool& claimed) {
  claimed = false;
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kClaimPicture, {shelf_text(key.shelf), key.id, std::to_string(rev), std::to_string(lease_ms),
                                          std::to_string(kMaxClaims)});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot claim the picture");
  claimed = PQntuples(r.get()) == 1;
  return "";
}

// Updating no row is not an error: the revision may have been deleted while its picture was drawn,
// or another picture may be ready already.
std::string PgStorage::keep_picture(const LevelKey& key, std::int64_t rev, std::string_view png) {
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kKeepPicture, {shelf_text(key.shelf), key.id, std::to_string(rev), png}, 3);
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return c->error("cannot keep the picture");
  return "";
}

// retry_ms is added to the database's time, and no new claim succeeds before then. `final` sets
// the failures to 2 at once, the count from which kClaimPicture no longer hands the picture out.
// The reason is copied into a string because text parameters must end in a NUL.
std::string PgStorage::fail_picture(const LevelKey& key, std::int64_t rev, std::string_view reason,
                                    std::int64_t retry_ms, bool final) {
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kFailPicture, {shelf_text(key.shelf), key.id, std::to_string(rev), std::to_string(retry_ms),
                                         final ? "1" : "0", std::string(reason)});
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return c->error("cannot keep the picture's failure");
  return "";
}

std::string PgStorage::add_solution(const LevelKey& key, std::int64_t rev, std::int64_t frames,
                                    std::string_view script, bool& kept) {
  // Stays false without an error when the revision does not exist or already has a proven
  // solution.
  kept = false;
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const std::string r_text = std::to_string(rev), f_text = std::to_string(frames), ms = std::to_string(now_ms());
  const Result r = c->run(kAddSolution, {shelf_text(key.shelf), key.id, r_text, f_text, ms, script}, 5);
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot keep the solution");
  kept = PQntuples(r.get()) == 1;
  return "";
}

// Records the outcome of a check: a solution that held is marked as proven, one that did not is
// deleted. The script is passed along to name the solution meant, and if that one has been
// replaced nothing changes and "" is returned.
std::string PgStorage::settle_solution(const LevelKey& key, std::int64_t rev, std::string_view script, bool proven) {
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(proven ? kProveSolution : kDropSolution,
                          {shelf_text(key.shelf), key.id, std::to_string(rev), script}, 3);
  if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return c->error("cannot keep the check");
  return "";
}

std::string PgStorage::solution(const LevelKey& key, std::int64_t rev, std::optional<Solution>& out) {
  out.reset();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kSolution, {shelf_text(key.shelf), key.id, std::to_string(rev)});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the solution");
  if (PQntuples(r.get()) == 1)
    out = Solution{int8(r.get(), 0, 0) != 0, int8(r.get(), 0, 1), std::string(bytes(r.get(), 0, 2))};
  return "";
}

// `frames` runs parallel to `revisions`. An entry of 0 means no proven solution, which cannot be
// mistaken for a real value since the table requires frames > 0. After an error the entries from
// the failing one on are still 0.
std::string PgStorage::proven_frames(const std::vector<std::pair<LevelKey, std::int64_t>>& revisions,
                                     std::vector<std::int64_t>& frames) {
  frames.assign(revisions.size(), 0);
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    const auto& [key, rev] = revisions[i];
    const Result r = c->run(kProvenFrames, {shelf_text(key.shelf), key.id, std::to_string(rev)});
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the solutions");
    if (PQntuples(r.get()) == 1) frames[i] = int8(r.get(), 0, 0);
  }
  return "";
}

// Visits the solutions in the order they were saved, so the one waiting longest comes first. The
// connection stays on loan during the visits, so a visitor that calls this store again takes a
// second one.
std::string PgStorage::for_each_solution(
    bool waiting_only, const std::function<bool(const LevelKey& key, std::int64_t rev, const Solution& s)>& visit) {
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  const Result r = c->run(kAllSolutions, {waiting_only ? "1" : "0"});
  if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return c->error("cannot read the solutions");
  LevelKey key;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    key.shelf = shelf_of(bytes(r.get(), i, 0));
    key.id.assign(bytes(r.get(), i, 1));
    const Solution s{int8(r.get(), i, 5) != 0, int8(r.get(), i, 3), std::string(bytes(r.get(), i, 4))};
    if (!visit(key, int8(r.get(), i, 2), s)) break;
  }
  return "";
}

// Copies revisions, levels, hidden flags and solutions into an empty database in one transaction,
// so a failure at any point leaves it empty. The order matters: the rows of `levels` are computed
// from the copied revisions, and solutions refer to revisions by foreign key. Pictures are not
// copied.
std::string PgStorage::import_all(LevelStorage& from, std::int64_t& copied) {
  copied = 0;
  if (!read_only_.empty()) return refused();
  std::string error;
  Lease c(*this, error);
  if (!c) return error;
  error = c->command("BEGIN", "cannot start the copy");
  // No save may land between the check for an empty database and the commit.
  if (error.empty()) error = c->command("LOCK TABLE levels, revisions IN EXCLUSIVE MODE", "cannot lock the tables");
  if (error.empty()) {
    // A level whose revisions were all deleted still has its row, so such a database counts as not
    // empty.
    Result r(PQexec(c->db, "SELECT 1 FROM levels LIMIT 1"));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) error = c->error("cannot read the database");
    else if (PQntuples(r.get()) > 0) error = "the PostgreSQL database holds levels already; copy only into an empty one";
  }
  // Gathers each level once, however many revisions it has, for the pass over the hidden flags.
  std::set<std::pair<Shelf, std::string>> levels;
  if (error.empty()) {
    const std::string read_error = from.for_each_revision([&](const LevelKey& key, const Revision& rev, std::string_view p) {
      levels.emplace(key.shelf, key.id);
      const std::string n = std::to_string(rev.rev), ms = std::to_string(rev.saved_ms),
                        origin = std::to_string(rev.restored_from);
      const Result r = c->run(kImport, {shelf_text(key.shelf), key.id, n, ms, origin, p}, 5);
      if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        // Kept in the outer `error`, because returning false only ends the walk and
        // for_each_revision does not learn why.
        error = c->error("cannot copy a revision");
        return false;
      }
      ++copied;
      return true;
    });
    // An error from writing takes precedence, as it is the cause of the stop.
    if (error.empty() && !read_error.empty()) error = "cannot read the SQLite store: " + read_error;
  }
  if (error.empty()) {
    const Result r = c->run(kImportLevels, {});
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) error = c->error("cannot copy the levels");
  }
  // Hidden levels stay hidden.
  for (auto l = levels.begin(); error.empty() && l != levels.end(); ++l) {
    // The source is asked for one level at a time, and its list of revisions is fetched along with
    // the flag but not used.
    const LevelKey key{l->first, l->second};
    std::vector<Revision> revisions;
    bool hidden = false;
    if (std::string e = from.all_revisions(key, revisions, hidden); !e.empty()) {
      error = "cannot read the SQLite store: " + e;
    } else if (hidden) {
      const Result r = c->run(kImportHidden, {shelf_text(key.shelf), key.id});
      if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) error = c->error("cannot copy the levels");
    }
  }
  // The makers' solutions come along, proven or waiting.
  if (SolutionStorage* solutions = from.solutions(); solutions && error.empty()) {
    // A visited Solution carries no time of its own, so all of them get the time of the copy.
    const std::string ms = std::to_string(now_ms());
    const std::string read_error =
        solutions->for_each_solution(false, [&](const LevelKey& key, std::int64_t rev, const Solution& s) {
          const std::string n = std::to_string(rev), frames = std::to_string(s.frames);
          const Result r =
              c->run(kImportSolution, {shelf_text(key.shelf), key.id, n, frames, s.proven ? "1" : "0", ms, s.script}, 6);
          if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            error = c->error("cannot copy a solution");
            return false;
          }
          return true;
        });
    if (error.empty() && !read_error.empty()) error = "cannot read the SQLite store's solutions: " + read_error;
  }
  if (error.empty()) error = c->command("COMMIT", "cannot commit the copy");
  if (!error.empty()) {
    c->command("ROLLBACK", "");
    // The rollback took the copied rows away again, so the count has to say so.
    copied = 0;
  }
  return error;
}

}  // namespace vexo::store
