// A real vexo-store on a loopback port, spoken to over HTTP as the game speaks to it.
#include <httplib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "base/level_area.hpp"
#include "metrics.hpp"
#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "request.hpp"
#include "thumbnails.hpp"
#include "server/backends.hpp"
#include "store_process.hpp"
#include "support/harness.hpp"

namespace vexo::test {
namespace {

using store::kNamedPath;
using store::kSlotPath;

// The content type post() sends unless told otherwise. Saves and loads both use it; the "not
// form-encoded" refusal passes another type and expects a 400.
constexpr const char* kForm = "application/x-www-form-urlencoded";
// Both sides use it: start() hands it to the server as --secret and the save helpers sign with it.
// The text is distinctive enough that searching the log for it says whether the secret leaked
// there.
const std::string kSecret = "test-secret-4711";

// The two levels differ in each of their values, so a load tells which of them a slot holds. The
// \r\n line ends must come back unchanged too, as the texts are compared byte for byte.
const std::string kLevel = "S2TXT_object_type=12\r\nx=100\r\ny=200\r\n";
const std::string kOtherLevel = "S2TXT_object_type=13\r\nx=1\r\ny=2\r\n";

// Gives each test its own database and a running store on it, once for each backend. Requests go
// through client_ to the running process, while admin() runs a second process on the same
// database. A change made by one must therefore show in the other without a restart.
class StoreServer : public ::testing::TestWithParam<Backend> {
 protected:
  // The database comes first because start() puts db_ on the server's command line.
  void SetUp() override {
    VEXO_FRESH_DATABASE_OR_SKIP(db_);
    start();
  }
  // Also called by tests that have stopped the server and want it back on the same database, with
  // extra flags if need be. It returns void because ASSERT_TRUE can be used only in such
  // functions.
  void start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--db", db_, "--secret", kSecret};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server_.start(args)) << server_.first_line() << server_.log();
    // A new process may listen on another port, so the client is rebuilt at each start and not
    // kept from the one before.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
  }

  // A reply cut down to what the tests compare. The status stays -1 when no reply came at all,
  // which matches no HTTP status, so a dropped connection fails a status check instead of crashing
  // on an empty result.
  struct Answer {
    int status = -1;
    std::string body;
  };
  // The target carries the query, where the game puts the slot or name and the signature; the body
  // carries the payload.
  Answer post(const std::string& target, const std::string& body, const char* type = kForm) {
    auto r = client_->Post(target.c_str(), body, type);
    return r ? Answer{r->status, r->body} : Answer{};
  }
  // A load has the word "load" where a save has its signature, so it needs no secret. Its body
  // "&dat=load" is 9 bytes long, the bytes_in that the JSON log test expects.
  Answer load(int slot) { return post(std::string(kSlotPath) + "?fileno=" + std::to_string(slot) + "&check=load", "&dat=load"); }
  // Saves level text the way the game's save button does.
  Answer save(int slot, const std::string& level_text, const std::string& secret = kSecret) {
    return save_payload(slot, store_payload(level_text), secret);
  }
  // Sends a payload as it stands, for tests that need one store_payload(level_text) would not
  // give, such as an empty or a compressed one. The signature is taken over exactly the text that
  // follows "&dat=".
  Answer save_payload(int slot, const std::string& payload, const std::string& secret = kSecret) {
    return post(std::string(kSlotPath) + "?fileno=" + std::to_string(slot) + "&check=" + store_signature(payload, secret),
                "&dat=" + payload);
  }
  // Decodes what a load answers back into level text. A slot with nothing in it gives "", so
  // comparing with "" is how the tests check that a slot is empty.
  std::string loaded_text(int slot) {
    std::string text;
    store_payload_text(load(slot).body, text, 1 << 20);
    return text;
  }
  // Runs the store's program as a separate command on the test's database, with the server still
  // up. --db goes last so that a command keeps its own values right behind it: {"--restore", "7",
  // "1"} becomes --restore 7 1 --db <db_>.
  CommandRun admin(std::vector<std::string> args) {
    args.insert(args.end(), {"--db", db_});
    return run_store_command(args);
  }

  std::string db_;
  // Declared before client_ because members are destroyed in reverse order: the client closes its
  // connection before the server object goes away.
  StoreProcess server_;
  std::unique_ptr<httplib::Client> client_;
};

// Each TEST_P below runs once for each entry of kBackends, with backend_name giving the suffix in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, StoreServer, ::testing::ValuesIn(kBackends), backend_name);

// Slot 12 holds a level before the first refusal, so a request that was wrongly let through would
// show as changed text or as a second revision.
TEST_P(StoreServer, RefusalsAnswerTheirStatusAndChangeNothing) {
  ASSERT_EQ(save(12, kLevel).status, 200);
  const std::string slot = std::string(kSlotPath);
  // A valid payload, but of the other level: if any refused save took effect, slot 12 would no
  // longer load as kLevel.
  const std::string good = store_payload(kOtherLevel);
  struct Refusal {
    const char* what;
    std::string target, body;
    const char* type;
    int status;
  };
  // Each case is meant to be wrong in one way. The oversized payload, 1,048,577 bytes, is signed
  // correctly so that its size alone can refuse it, and slot 256 is signed correctly so that only
  // the range can. The last case has a valid signature of the empty payload but no "dat" field,
  // and gets a 400; the same signature with "&dat=" is a good save in SaveLoadRevisionsAndRestore.
  const Refusal cases[] = {
      {"bad signature", slot + "?fileno=12&check=" + std::string(32, '0'), "&dat=" + good, kForm, 403},
      {"signed with another secret", slot + "?fileno=12&check=" + store_signature(good, "guess"), "&dat=" + good, kForm,
       403},
      {"slot 256", slot + "?fileno=256&check=" + store_signature(good, kSecret), "&dat=" + good, kForm, 400},
      {"slot -1", slot + "?fileno=-1&check=load", "&dat=load", kForm, 400},
      {"malformed name", std::string(kNamedPath) + "?fileno=..&check=load", "&dat=load", kForm, 400},
      {"not form-encoded", slot + "?fileno=12&check=" + store_signature(good, kSecret), "{\"dat\":1}",
       "application/json", 400},
      {"broken escape", slot + "?fileno=12&check=load", "&dat=%q", kForm, 400},
      {"payload over 1 MiB", slot + "?fileno=12&check=" + store_signature(std::string((1 << 20) + 1, 'A'), kSecret),
       "&dat=" + std::string((1 << 20) + 1, 'A'), kForm, 413},
      {"body far over the cap", slot + "?fileno=12&check=load", std::string(4 << 20, 'A'), kForm, 413},
      {"unknown path", "/change/dorvan/list.php?fileno=12&check=load", "&dat=load", kForm, 404},
      {"save without a body", slot + "?fileno=12&check=" + store_signature("", kSecret), "", kForm, 400},
  };
  for (const Refusal& c : cases) {
    const Answer a = post(c.target, c.body, c.type);
    EXPECT_EQ(a.status, c.status) << c.what;
    EXPECT_EQ(a.body, "") << c.what;  // parses to no level in the game
    // The server may close the connection along with a refusal, for instance when a body is too
    // large. The next case then starts from a new client, so it is judged by its own request and
    // not by what the last one left behind.
    if (!client_->is_socket_open()) client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
  }
  // A well-formed load in all but its method. The path is spelled out here and in the log checks
  // below, which pins the address the game uses even if kSlotPath should change.
  const auto get = client_->Get("/change/dorvan/dat.php?fileno=12&check=load");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);

  EXPECT_EQ(loaded_text(12), kLevel);
  // The one revision is the save at the top of the test. The command is a process of its own, so
  // it adds no line to the server's log.
  const CommandRun h = admin({"--history", "12"});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_NE(h.out.find("slot 12: 1 revision\n"), std::string::npos) << h.out;

  // One log line a request, and the secret in none of them: all written out by the stop.
  client_.reset();
  // The log is read after the process has ended, when no more lines can come. The exit status 0
  // shows that the signal led to an orderly stop.
  ASSERT_EQ(server_.stop(SIGTERM, 10), 0);
  const std::string log = server_.log();
  EXPECT_NE(log.find("POST /change/dorvan/dat.php slot=12 status=403 bytes="), std::string::npos) << log;
  EXPECT_NE(log.find("POST /change/dorvan/dat.php slot=12 status=413 bytes="), std::string::npos) << log;
  // A request refused for its method is logged with "-" for its slot, although its query named
  // slot 12.
  EXPECT_NE(log.find("GET /change/dorvan/dat.php slot=- status=405 bytes=0/0 ms="), std::string::npos) << log;
  EXPECT_EQ(log.find(kSecret), std::string::npos);
  // The 4 are the first save, the GET, the load behind loaded_text and the "stopped" line. With
  // the 11 cases that makes 15 lines, so a request logged twice or not at all is caught.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), static_cast<long>(std::size(cases)) + 4) << log;  // + "stopped"
}

// The numbers of a /metrics page: "name{labels}" to value; false at a line that is neither a
// comment nor a sample.
bool read_metrics(const std::string& text, std::map<std::string, double>& samples, std::string& bad) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) continue;
    // The last space and not the first splits the line, since a label's value may hold spaces
    // itself. "vexo_store_levels 1" becomes the name "vexo_store_levels" and the number 1.
    const std::size_t space = line.rfind(' ');
    char* end = nullptr;
    const double value = space == std::string::npos ? 0 : std::strtod(line.c_str() + space + 1, &end);
    // The number must reach to the end of the line, so "3x" is refused because strtod stops at the
    // x. emplace reports a name that is there already, which makes a sample listed twice an error
    // as well. That is why the caller must pass an empty map. The tests for a missing space come
    // first, as substr and the pointer arithmetic depend on them.
    if (space == std::string::npos || space == 0 || end != line.c_str() + line.size() ||
        !samples.emplace(line.substr(0, space), value).second) {
      bad = line;
      return false;
    }
  }
  return true;
}

// Sends a known mix of requests over the different routes, then checks the same traffic three
// ways: the id header of each reply, the counts on the metrics page and the lines in the log. The
// counts are exact, so a request added to this test changes the numbers expected further down.
TEST_P(StoreServer, EveryRequestIsLoggedWithItsIdAndCountedInTheMetrics) {
  std::vector<std::string> ids;
  // Keeps the id of each reply for the search through the log at the end. Requests sent through
  // load() or save() are counted by the server too, but their ids are not kept here.
  const auto id_of = [&](const httplib::Result& r) {
    ASSERT_TRUE(r);
    ids.push_back(r->get_header_value("X-Request-Id"));
    EXPECT_EQ(ids.back().size(), 16u);
  };
  const std::string payload = store_payload(kLevel);
  id_of(client_->Post((std::string(kSlotPath) + "?fileno=5&check=" + store_signature(payload, kSecret)).c_str(),
                      "&dat=" + payload, kForm));
  id_of(client_->Post((std::string(kSlotPath) + "?fileno=5&check=load").c_str(), "&dat=load", kForm));
  id_of(client_->Post((std::string(kNamedPath) + "?fileno=00.txt&check=load").c_str(), "&dat=load", kForm));
  id_of(client_->Get("/no/such/page?secret=query"));
  id_of(client_->Get("/healthz"));
  // A set drops duplicates, so equal sizes mean that no two requests were given the same id.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  // This is the third request to the slot route, after the save and the load above; hence the 3 in
  // the counts below.
  EXPECT_EQ(load(5).body, payload);  // the game's reply is its body, the id header beside it

  // A request is counted once its reply is out, so a client can be quicker than the count by a
  // moment: the page is asked for again until it holds every request before it.
  int status = 0;
  std::string type;
  std::map<std::string, double> m;
  std::string bad;
  // Fetches the page until each named sample has reached its number, and leaves the last page in
  // m, status and type. Running out of the 5 seconds is not reported here: the checks that follow
  // then fail on the old numbers and show which one is behind.
  const auto scrape = [&](const std::map<std::string, double>& at_least) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (bool all = false; !all && std::chrono::steady_clock::now() < give_up;) {
      auto page = client_->Get("/metrics");
      ASSERT_TRUE(page);
      status = page->status;
      type = page->get_header_value("Content-Type");
      // Emptied for each try, because read_metrics takes a name that is already in the map for a
      // duplicate line.
      m.clear();
      ASSERT_TRUE(read_metrics(page->body, m, bad)) << bad << "\n" << page->body;
      // m[...] gives 0 for a sample that is not on the page yet, so a missing one counts as not
      // reached. It also adds that name to m, which matters to later checks that use m.count.
      all = std::all_of(at_least.begin(), at_least.end(), [&](const auto& c) { return m[c.first] >= c.second; });
    }
  };
  // Waits on the duration counts and not on the totals; the totals are then checked for exact
  // values, so that counting a request twice would show.
  scrape({{"vexo_store_request_duration_seconds_count{route=\"slot\"}", 3},
          {"vexo_store_request_duration_seconds_count{route=\"named\"}", 1},
          {"vexo_store_request_duration_seconds_count{route=\"other\"}", 1},
          {"vexo_store_request_duration_seconds_count{route=\"health\"}", 1}});
  EXPECT_EQ(status, 200);
  EXPECT_EQ(type, "text/plain; version=0.0.4; charset=utf-8");
  EXPECT_EQ(m["vexo_store_requests_total{route=\"slot\",status=\"200\"}"], 3);
  EXPECT_EQ(m["vexo_store_requests_total{route=\"named\",status=\"200\"}"], 1);
  EXPECT_EQ(m["vexo_store_requests_total{route=\"other\",status=\"404\"}"], 1);
  EXPECT_EQ(m["vexo_store_requests_total{route=\"health\",status=\"200\"}"], 1);
  EXPECT_EQ(m["vexo_store_request_duration_seconds_count{route=\"slot\"}"], 3);
  // The +Inf bucket takes in every request, so it must equal the count.
  EXPECT_EQ(m["vexo_store_request_duration_seconds_bucket{route=\"slot\",le=\"+Inf\"}"], 3);
  EXPECT_GT(m["vexo_store_request_duration_seconds_sum{route=\"slot\"}"], 0);
  double below = 0;  // buckets count every request at or under their bound
  // Walks the bounds in the order of kBuckets. As each bucket includes the ones below it, the
  // numbers may stay level but not fall. The label is printed with %g and must match the page's
  // spelling of the bound exactly.
  for (const double le : store::Metrics::kBuckets) {
    char key[128];
    std::snprintf(key, sizeof key, "vexo_store_request_duration_seconds_bucket{route=\"slot\",le=\"%g\"}", le);
    // Asked with count before the m[key] below, which would otherwise make up a 0 for a bucket
    // that is missing from the page.
    ASSERT_EQ(m.count(key), 1u) << key;
    EXPECT_GE(m[key], below) << key;
    below = m[key];
  }
  // One save so far makes one save, one level and one revision. Loads and the 404 must not have
  // moved these.
  EXPECT_EQ(m["vexo_store_saves_total"], 1);
  EXPECT_EQ(m["vexo_store_levels"], 1);
  EXPECT_EQ(m["vexo_store_revisions"], 1);
  EXPECT_EQ(m["vexo_store_database_up"], 1);
  // How many pictures are waiting depends on timing, so just the presence of the sample is
  // checked.
  EXPECT_EQ(m.count("vexo_store_picture_queue"), 1u);
  EXPECT_EQ(m["vexo_store_picture_queue_capacity"], store::Thumbnails::kQueueCapacity);
  // A second save to the same slot adds a revision to a level that exists, taking both saves and
  // revisions to 2. It is also the fourth request to the slot route, which is what the next scrape
  // waits for.
  ASSERT_EQ(save(5, kOtherLevel).status, 200);
  scrape({{"vexo_store_request_duration_seconds_count{route=\"slot\"}", 4}});
  EXPECT_EQ(m["vexo_store_saves_total"], 2);
  EXPECT_EQ(m["vexo_store_revisions"], 2);
  // At least 1 and no exact number, as scrape asks for the page as often as it needs to.
  EXPECT_GE(m["vexo_store_requests_total{route=\"metrics\",status=\"200\"}"], 1);

  // Lines still waiting to be written out when the stop comes are not lost.
  client_.reset();
  ASSERT_EQ(server_.stop(SIGTERM, 10), 0);
  const std::string log = server_.log();
  for (const std::string& id : ids) {
    // The spaces around the id keep the match to the whole field. Exactly one hit means that each
    // request has one line, no more and no less.
    ASSERT_EQ(count_of(log, " id=" + id + " "), 1u) << id << "\n" << log;
    const std::size_t in_line = log.find(" id=" + id + " ");
    const std::size_t start = log.rfind('\n', in_line) + 1;  // npos + 1 is the log's start
    const std::string line = log.substr(start, log.find('\n', in_line) - start);
    // "2027-01-04T18:53:25.123Z 127.0.0.1 id=..."
    EXPECT_TRUE(line.size() > 35 && line[4] == '-' && line[10] == 'T' && line[19] == '.' && line[23] == 'Z' &&
                line.compare(24, 11, " 127.0.0.1 ") == 0)
        << line;
  }
  EXPECT_NE(log.find(" POST /change/dorvan/dat.php slot=5 status=200 bytes="), std::string::npos) << log;
  EXPECT_NE(log.find(" GET /no/such/page slot=- status=404 bytes=0/0 ms="), std::string::npos) << log;
  EXPECT_EQ(log.find("secret=query"), std::string::npos);  // queries stay out of the log

  // The same as JSON objects, one a line.
  StoreProcess json;
  // Started after the fixture's server has stopped, on the same database, so slot 5 still holds
  // the level saved above.
  ASSERT_TRUE(json.start({"--db", db_, "--secret", kSecret, "--log-format", "json"})) << json.log();
  httplib::Client c("127.0.0.1", json.port());
  auto r = c.Post((std::string(kSlotPath) + "?fileno=5&check=load").c_str(), "&dat=load", kForm);
  ASSERT_TRUE(r);
  const std::string id = r->get_header_value("X-Request-Id");
  // Finds the line by the id in the reply, so the check is on the line of this very request.
  const std::string line = json.log_with("\"id\":\"" + id + "\"");
  EXPECT_NE(line.find("{\"time\":\"20"), std::string::npos) << line;
  // The fields are matched as one run of text, which fixes their order and their types: slot,
  // status and the byte counts are bare numbers, not strings. The time and the duration differ
  // from run to run and stay outside the match.
  EXPECT_NE(line.find("\",\"client\":\"127.0.0.1\",\"id\":\"" + id +
                      "\",\"method\":\"POST\",\"path\":\"/change/dorvan/dat.php\",\"slot\":5,\"status\":200,\"bytes_in\":9,"
                      "\"bytes_out\":" + std::to_string(r->body.size()) + ",\"ms\":"),
            std::string::npos)
      << line;
}

// A path that does not exist is a 404 whatever the method; one that exists but not for this method
// is a 405 that names the allowed methods in Allow.
TEST_P(StoreServer, HealthCheckAndWhatEachPathAllows) {
  auto health = client_->Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, "ok\n");
  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* allow;  // "" for no Allow header
  };
  // "/change/dorvan" is the beginning of a real path and still a 404, so paths are matched whole.
  // The two paths of the game allow POST alone, the pages for a browser GET and HEAD.
  const Case cases[] = {
      {"GET", "/no/such/page", 404, ""},
      {"POST", "/no/such/page", 404, ""},
      {"DELETE", "/change/dorvan", 404, ""},
      {"GET", "/change/dorvan/dat.php?fileno=1&check=load", 405, "POST"},
      {"PUT", "/change/vexo/dat.php?fileno=00.txt&check=load", 405, "POST"},
      {"POST", "/", 405, "GET, HEAD"},
      {"POST", "/slot/3", 405, "GET, HEAD"},
      {"DELETE", "/healthz", 405, "GET, HEAD"},
      {"OPTIONS", "/style.css", 405, "GET, HEAD"},
      {"HEAD", "/healthz", 200, ""},
      {"HEAD", "/", 200, ""},
  };
  for (const Case& c : cases) {
    // Built by hand because the method comes from the table. All cases go over the one client,
    // which is what the load at the end of the test relies on.
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    // The other methods get the form body that a load would have, so that the method or the path
    // decides the answer and not a missing body.
    if (std::string(c.method) != "GET" && std::string(c.method) != "HEAD") {
      req.body = "&dat=load";
      req.set_header("Content-Type", kForm);
    }
    auto r = client_->send(req);
    ASSERT_TRUE(r) << c.method << " " << c.path;
    EXPECT_EQ(r->status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(r->get_header_value("Allow"), c.allow) << c.method << " " << c.path;
    if (c.status != 200) {
      EXPECT_EQ(r->body, "") << c.method << " " << c.path;
    }
  }
  EXPECT_EQ(load(3).status, 200);  // the connection serves on after every refusal
}

// Follows slot 7 through its revisions: kLevel is rev 1, kOtherLevel rev 2, and the restore of rev
// 1 makes rev 3. The other slots and the named level in between must not affect those numbers.
TEST_P(StoreServer, SaveLoadRevisionsAndRestore) {
  EXPECT_EQ(load(7).status, 200);
  EXPECT_EQ(load(7).body, "");  // empty slot
  EXPECT_EQ(post(std::string(kSlotPath) + "?fileno=7&check=load", "").status, 200);  // a load needs no body
  Answer first = save(7, kLevel);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "");  // a save's reply loads nothing into the editor
  EXPECT_EQ(save(7, kOtherLevel).status, 200);
  EXPECT_EQ(load(7).body, store_payload(kOtherLevel));
  EXPECT_EQ(loaded_text(8), "");  // slots are apart

  // A large level, far over the 8 KiB that HTTP libraries like to allow form bodies.
  std::string large;
  // 4000 objects with a different x each, 138,890 bytes of text. The varying numbers make a lost
  // or swapped piece show up in the comparison.
  for (int i = 0; i < 4000; ++i) large += "S2TXT_object_type=12\r\nx=" + std::to_string(i) + "\r\ny=5\r\n";
  // Guards the test itself: if the encoding ever made the payload small, the save below would no
  // longer say anything about large bodies.
  ASSERT_GT(store_payload(large).size(), 100000u);
  EXPECT_EQ(save(10, large).status, 200);
  EXPECT_EQ(loaded_text(10), large);

  // The empty editor's save: "&dat=" signed by the secret alone.
  EXPECT_EQ(post(std::string(kSlotPath) + "?fileno=9&check=" + md5_hex(kSecret), "&dat=").status, 200);
  EXPECT_EQ(load(9).body, "");

  // Named levels, as the after-solved button asks for them.
  const std::string named = std::string(kNamedPath) + "?fileno=00.txt&check=";
  EXPECT_EQ(post(named + "load", "&dat=load").body, "");
  EXPECT_EQ(post(named + store_signature(store_payload(kLevel), kSecret), "&dat=" + store_payload(kLevel)).status, 200);
  EXPECT_EQ(post(named + "load", "&dat=load").body, store_payload(kLevel));

  // Restored beside the running server, as a new revision.
  const CommandRun r = admin({"--restore", "7", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "slot 7: rev 1 restored as rev 3\n");
  EXPECT_EQ(loaded_text(7), kLevel);
  const CommandRun h = admin({"--history", "7"});
  EXPECT_EQ(h.status, 0);
  // The list begins with rev 1, so the oldest revision comes first, and the restore has removed
  // neither of the earlier two.
  EXPECT_NE(h.out.find("slot 7: 3 revisions\n  rev 1  "), std::string::npos) << h.out;
  EXPECT_NE(h.out.find(std::to_string(store_payload(kLevel).size()) + " bytes  restored from rev 1\n"),
            std::string::npos)
      << h.out;
  const CommandRun named_history = admin({"--history", "00.txt"});
  EXPECT_NE(named_history.out.find("level 00.txt: 1 revision"), std::string::npos) << named_history.out;

  // A revision that does not exist ends the command with status 1, and the slot still loads as
  // before.
  const CommandRun missing = admin({"--restore", "7", "99"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no revision 99"), std::string::npos);
  EXPECT_EQ(loaded_text(7), kLevel);
}

// Has the running store serve slot 3 first and then changes that slot from other processes, so an
// answer kept from before the change would show. Slot 5 stays as it is throughout, to prove that
// hiding one level leaves its neighbour listed.
TEST_P(StoreServer, HideUnhideAndDeleteBesideARunningStore) {
  ASSERT_EQ(save(3, kLevel).status, 200);
  ASSERT_EQ(save(3, kOtherLevel).status, 200);
  ASSERT_EQ(save(5, kLevel).status, 200);
  EXPECT_EQ(loaded_text(3), kOtherLevel);  // now in the store's cache
  // Joins status and body into one text, "404 " and so on. The first three characters are the
  // status, and the searches work on the whole.
  const auto page = [&](const char* path) {
    auto r = client_->Get(path);
    return r ? std::to_string(r->status) + " " + r->body : std::string("no answer");
  };
  // Kept to compare with the list after --unhide, which must be the same to the byte: hiding and
  // showing again may not alter the saved time or the number of revisions.
  const std::string listed_before = page("/api/levels");
  ASSERT_NE(listed_before.find("\"id\":\"3\""), std::string::npos) << listed_before;

  const CommandRun hide = admin({"--hide", "3"});
  EXPECT_EQ(hide.status, 0) << hide.err;
  EXPECT_EQ(hide.out, "slot 3: hidden; it loads as empty and is not in the gallery\n");
  // Exactly what an empty slot answers.
  const Answer hidden = load(3), empty = load(9);
  EXPECT_EQ(hidden.status, empty.status);
  EXPECT_EQ(hidden.body, empty.body);
  // The id is how the JSON list names a level and the link is how the pages do. Searching each
  // page for both lets one loop serve all three.
  for (const char* path : {"/api/levels", "/", "/feed.atom"}) {
    const std::string p = page(path);
    EXPECT_EQ(p.find("\"id\":\"3\""), std::string::npos) << path;
    EXPECT_EQ(p.find("/slot/3"), std::string::npos) << path;
    EXPECT_NE(p.find("/slot/5"), std::string::npos) << path;
  }
  EXPECT_EQ(page("/slot/3.txt").substr(0, 3), "404");
  // Asking for a revision by its number must not get around the hiding.
  EXPECT_EQ(page("/slot/3.txt?rev=1").substr(0, 3), "404");
  EXPECT_EQ(page("/api/levels/slot/3").find("\"revisions\":2"), std::string::npos);
  // The administrator's view still lists both revisions and marks the slot, so hiding has deleted
  // nothing.
  const CommandRun history = admin({"--history", "3"});
  EXPECT_EQ(history.status, 0);
  EXPECT_NE(history.out.find("slot 3: 2 revisions (hidden)\n"), std::string::npos) << history.out;

  const CommandRun unhide = admin({"--unhide", "3"});
  EXPECT_EQ(unhide.status, 0) << unhide.err;
  EXPECT_EQ(unhide.out, "slot 3: shown again\n");
  EXPECT_EQ(loaded_text(3), kOtherLevel);
  EXPECT_EQ(page("/api/levels"), listed_before);

  // Rev 2 is the latest at this point. Deleting it makes rev 1 the latest, and the running store
  // must then load that one.
  const CommandRun del = admin({"--delete", "3", "2"});
  EXPECT_EQ(del.status, 0) << del.err;
  EXPECT_EQ(del.out, "slot 3: rev 2 deleted; the latest is rev 1\n");
  EXPECT_EQ(loaded_text(3), kLevel);
  ASSERT_EQ(save(3, kOtherLevel).status, 200);
  EXPECT_NE(admin({"--history", "3"}).out.find("slot 3: 2 revisions\n  rev 1 "), std::string::npos);
  EXPECT_NE(admin({"--history", "3"}).out.find("\n  rev 3 "), std::string::npos);  // 2 is not given again

  // What goes wrong says so, and changes nothing.
  struct Bad {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 1 is for a well-formed command that finds nothing to work on, status 2 for arguments
  // that are wrong in themselves. The first row asks again for the rev 2 deleted above: slot 3 now
  // holds revs 1 and 3.
  const Bad bad[] = {
      {{"--delete", "3", "2"}, 1, "vexo-store: slot 3 has no revision 2\n"},
      {{"--delete", "4", "1"}, 1, "vexo-store: slot 4 has no revision 1\n"},
      {{"--hide", "9"}, 1, "vexo-store: slot 9 has no revisions\n"},
      {{"--unhide", "nosuch"}, 1, "vexo-store: level nosuch has no revisions\n"},
      {{"--delete", "3", "x"}, 2, "--delete needs a revision number"},
      {{"--unhide", "../x"}, 2, "--unhide needs a slot number 0-255 or a level name"},
      {{"--hide", "256"}, 2, "--hide needs a slot number 0-255 or a level name"},
      {{"--hide", "3", "--delete", "3", "1"}, 2, "cannot be combined"},
      {{"--keep-revisions", "-1"}, 2, "--keep-revisions needs a number"},
      {{"--max-level-bytes", "1k"}, 2, "--max-level-bytes needs a number of bytes"},
  };
  for (const Bad& b : bad) {
    const CommandRun r = admin(b.args);
    EXPECT_EQ(r.status, b.status) << b.args[0];
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(loaded_text(3), kOtherLevel);
}

TEST_P(StoreServer, SavesKeepTheRevisionsTheFlagsAllow) {
  // The fixture's server runs without the limits, so it is replaced by one that has them.
  server_.stop(SIGTERM);
  // The byte limit lies far above what five small levels need, which leaves the count of 2 to
  // decide what is dropped.
  start({"--keep-revisions", "2", "--max-level-bytes", "1000000"});
  // Five saves make revs 1 to 5. With two kept, 4 and 5 remain, and so the history starts at rev
  // 4.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(save(2, kLevel + "x=" + std::to_string(i) + "\r\n").status, 200);
  const CommandRun h = admin({"--history", "2"});
  EXPECT_NE(h.out.find("slot 2: 2 revisions\n  rev 4 "), std::string::npos) << h.out;
  // An administrator's restore drops nothing: only saves prune.
  EXPECT_EQ(admin({"--restore", "2", "4"}).status, 0);
  EXPECT_NE(admin({"--history", "2"}).out.find("slot 2: 3 revisions\n"), std::string::npos);
}

// Four levels are saved, slots 0, 42 and 255 and the name 00.txt, which is the 4 in the command's
// output. Slot 42 is saved twice and must be exported as its latest revision alone.
TEST_P(StoreServer, ExportWritesDecodedLevelText) {
  ASSERT_EQ(save(0, kLevel).status, 200);
  ASSERT_EQ(save(42, "S2TXT_object_type=1\r\nold=1\r\n").status, 200);
  ASSERT_EQ(save_payload(42, store_payload(zlib_deflate(kOtherLevel))).status, 200);  // compressed, and latest
  // Saving an empty payload still makes a level. It is exported as an empty file, while slot 1,
  // which was not saved, gets no file at all.
  ASSERT_EQ(save_payload(255, "").status, 200);
  const std::string named_payload = store_payload(kLevel);
  ASSERT_EQ(post(std::string(kNamedPath) + "?fileno=00.txt&check=" + store_signature(named_payload, kSecret),
                 "&dat=" + named_payload)
                .status,
            200);

  const std::filesystem::path dir = scratch_path("export/levels");
  const CommandRun e = admin({"--export", dir.string()});
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.out, "exported 4 levels to " + dir.string() + "\n");
  // Opened in binary mode so that the \r\n of the level text reaches the comparison unchanged.
  const auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(dir / "slot-000.txt"), kLevel);
  EXPECT_EQ(read(dir / "slot-042.txt"), kOtherLevel);
  EXPECT_TRUE(std::filesystem::exists(dir / "slot-255.txt"));
  EXPECT_EQ(read(dir / "slot-255.txt"), "");
  EXPECT_EQ(read(dir / "named" / "00.txt"), kLevel);
  EXPECT_FALSE(std::filesystem::exists(dir / "slot-001.txt"));

  // A database changed behind the store's back cannot make the export write elsewhere.
  const std::string sql =
      "INSERT INTO revisions (shelf, level, rev, saved_ms, payload) VALUES ('name', '../escaped', 1, 0, 'QUJD');"
      " INSERT INTO levels (shelf, level, last_rev, latest_rev, saved_ms, revisions, bytes)"
      " VALUES ('name', '../escaped', 1, 1, 0, 1, 4)";
  // The row goes into both tables, so the name appears as a complete level with one revision.
  // run_sql gives back "" when the statements went through.
  ASSERT_EQ(run_sql(db_, sql), "");
  const CommandRun tampered = admin({"--export", dir.string()});
  // One bad name turns the exit status to 1.
  EXPECT_EQ(tampered.status, 1);
  EXPECT_NE(tampered.err.find("invalid name \"../escaped\""), std::string::npos) << tampered.err;
  // Named levels are written below dir/named, so the name "../escaped" would lead to dir/escaped
  // if it were used as a path.
  EXPECT_FALSE(std::filesystem::exists(dir / "escaped"));
  EXPECT_EQ(read(dir / "slot-042.txt"), kOtherLevel);  // the rest is still written
}

// Stops the store once with each signal and starts it again on the same database. Both must end
// with status 0, and what was saved before the stop must load after it.
TEST_P(StoreServer, DataSurvivesARestartAndSignalsStopCleanly) {
  ASSERT_EQ(save(3, kLevel).status, 200);
  client_.reset();
  EXPECT_EQ(server_.stop(SIGTERM), 0);
  EXPECT_NE(server_.log().find("vexo-store: stopped"), std::string::npos);

  // Makes a new process and a new client, so the level that is loaded next can come only from the
  // database.
  start();
  EXPECT_EQ(loaded_text(3), kLevel);
  ASSERT_EQ(save(3, kOtherLevel).status, 200);
  client_.reset();
  EXPECT_EQ(server_.stop(SIGINT), 0);

  start();
  EXPECT_EQ(loaded_text(3), kOtherLevel);
  EXPECT_NE(admin({"--history", "3"}).out.find("2 revisions"), std::string::npos);
}

// Uses servers of its own, because start() always passes --secret and these cases need the secret
// to come from elsewhere.
TEST_P(StoreServer, PayloadCapAndSecretFromTheSettings) {
  client_.reset();
  server_.stop(SIGTERM);
  const std::string payload = store_payload(kLevel);  // more than 20 bytes
  StoreProcess env_secret;
  // No --secret here, so the environment variable is the one source given.
  ASSERT_TRUE(env_secret.start({"--db", db_, "--max-payload", "20"}, {"VEXO_STORE_SECRET=from-env"}));
  httplib::Client c("127.0.0.1", env_secret.port());
  // Signs with whichever secret the case names, so that the status tells which secret the server
  // holds.
  const auto post_to = [&](const std::string& p, const std::string& secret) {
    auto r = c.Post((std::string(kSlotPath) + "?fileno=1&check=" + store_signature(p, secret)).c_str(), "&dat=" + p, kForm);
    return r ? r->status : -1;
  };
  // The signature is right, which leaves the length as the reason for the 413. "QUJD", with its 4
  // characters, passes under the same cap of 20.
  EXPECT_EQ(post_to(payload, "from-env"), 413);
  EXPECT_EQ(post_to("QUJD", "from-env"), 200);
  // Once a secret is set, the built-in default no longer signs a valid save.
  EXPECT_EQ(post_to("QUJD", VEXO_STORE_SECRET_DEFAULT), 403);
  EXPECT_EQ(env_secret.stop(SIGTERM), 0);

  // The flag wins over the environment.
  StoreProcess flag_secret;
  ASSERT_TRUE(flag_secret.start({"--db", db_, "--secret", "from-flag"}, {"VEXO_STORE_SECRET=from-env"}));
  httplib::Client c2("127.0.0.1", flag_secret.port());
  auto r = c2.Post((std::string(kSlotPath) + "?fileno=1&check=" + store_signature("QUJD", "from-flag")).c_str(),
                   "&dat=QUJD", kForm);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// Two servers share one database but have separate picture folders. A save, a revision number or a
// picture known to both must therefore have gone through the database.
TEST_P(StoreServer, TwoStoresServeOneDatabaseWithTheGallerysPicturesFromTheGame) {
  client_.reset();
  server_.stop(SIGTERM);
  // The backend's name is part of each path, which keeps the runs for different backends from
  // writing to the same files.
  const std::string pictures = scratch_path(backend_name({GetParam(), 0}) + "-pictures");
  // The game, noting each drawing in one list for both stores.
  const std::string calls = pictures + "-calls", renderer = pictures + "-vexo";
  // The script appends to this list, so lines left from an earlier run would spoil the count at
  // the end.
  std::filesystem::remove(calls);
  // The wrapper notes its arguments on one line and then becomes the real game through exec, so
  // the pictures are real and each drawing leaves one line. The stream is a temporary that closes
  // at the end of the statement, so the script is whole before it is made executable and run.
  std::ofstream(renderer) << "#!/bin/sh\necho \"$@\" >> '" << calls << "'\nexec '" << VEXO_BINARY << "' \"$@\"\n";
  ::chmod(renderer.c_str(), 0755);
  // This store writes its pictures to the "-a" folder, the other to "-b".
  start({"--render-with", renderer, "--thumbnails", pictures + "-a"});
  StoreProcess other;
  ASSERT_TRUE(other.start({"--db", db_, "--secret", kSecret, "--render-with", renderer, "--thumbnails",
                           pictures + "-b"}))
      << other.log();
  httplib::Client b("127.0.0.1", other.port());

  const std::string level = read_file(std::string(VEXO_SOURCE_ASSETS) + "/levels/First_Click.txt");
  ASSERT_NE(level, "");
  ASSERT_EQ(save(5, level).status, 200);
  ASSERT_EQ(save(6, kLevel).status, 200);
  // What one store saved the other loads, byte for byte, and numbers on from.
  auto loaded = b.Post((std::string(kSlotPath) + "?fileno=5&check=load").c_str(), "&dat=load", kForm);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->body, store_payload(level));
  const std::string payload = store_payload(kOtherLevel);
  // The first store made rev 1 of slot 6. The second must go on from there and answer 2, which it
  // could not do from a count of its own.
  auto saved = b.Post((std::string(kSlotPath) + "?fileno=6&check=" + store_signature(payload, kSecret)).c_str(),
                      "&dat=" + payload, kForm);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->get_header_value("X-Vexo-Revision"), "2");
  EXPECT_EQ(loaded_text(6), kOtherLevel);

  auto index = b.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->body.find("2 of 256 slots saved"), std::string::npos);
  // The picture's address carries the revision, so a new save leads to a new address and a browser
  // may keep the old picture for as long as it likes.
  EXPECT_NE(index->body.find("href=\"/slot/6\"><img src=\"/thumb/slot/6.png?rev=2\""), std::string::npos);
  EXPECT_EQ(index->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_NE(index->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  auto text = b.Get("/slot/5.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->body, level);
  // A revision asked for by number is kept by caches for good and not sent again.
  auto first = b.Get("/slot/6.txt?rev=1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, kLevel);
  EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  // Sends back the ETag of the first reply. An unchanged text is then answered with 304 and no
  // body.
  auto again = b.Get("/slot/6.txt?rev=1", {{"If-None-Match", first->get_header_value("ETag")}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_EQ(again->body, "");
  // The game's own path still refuses a GET as it always did.
  auto game_path = b.Get(std::string(kSlotPath) + "?fileno=5&check=load");
  ASSERT_TRUE(game_path);
  EXPECT_EQ(game_path->status, 405);
  EXPECT_EQ(game_path->body, "");

  // The store that took a save draws it at once, and keeps it in the database: the other serves
  // the same picture, and no revision is drawn twice.
  for (const char* path : {"/thumb/slot/5.png?rev=1", "/thumb/slot/6.png?rev=1", "/thumb/slot/6.png?rev=2"}) {
    // seen[0] is the picture from the second store and seen[1] the one from the first, in the
    // order of the loop.
    std::string seen[2];
    int i = 0;
    for (httplib::Client* c : {&b, client_.get()}) {
      // Drawing takes a while, and until it is done the reply has another content type than
      // image/png. 600 tries with 100 ms between them allow about a minute for each store.
      for (int tries = 0; tries < 600; ++tries) {
        auto r = c->Get(path);
        ASSERT_TRUE(r);
        if (r->get_header_value("Content-Type") == "image/png") {
          seen[i] = r->body;
          EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      ++i;
    }
    EXPECT_EQ(png_size(seen[0]), (std::pair<int, int>{kLevelArea.width, kLevelArea.height})) << path;
    EXPECT_EQ(seen[0], seen[1]) << path;
  }
  const std::string drawn = read_file(calls);
  // Six pictures were fetched, three from each store, yet the game ran three times: once for each
  // revision.
  EXPECT_EQ(count_of(drawn, "\n"), 3u) << drawn;
  EXPECT_EQ(count_of(drawn, "level play level.txt --picture --frames 40 --screenshot picture.png"), 3u) << drawn;
}

// The same command is a copy or a usage error depending on the backend of db_, so the test splits
// after running it.
TEST_P(StoreServer, MigrateCopiesAnSqliteStoreIntoPostgres) {
  const std::string old_db = scratch_path(backend_name({GetParam(), 0}) + "-old-store.sqlite");
  {
    // The inner block ends the old store before the migration reads its file.
    StoreProcess old_store;
    ASSERT_TRUE(old_store.start({"--db", old_db, "--secret", kSecret}));
    httplib::Client c("127.0.0.1", old_store.port());
    // Saved in this order to one slot, so kOtherLevel must be the latest after the copy too.
    for (const std::string& text : {kLevel, kOtherLevel}) {
      const std::string p = store_payload(text);
      ASSERT_TRUE(c.Post((std::string(kSlotPath) + "?fileno=2&check=" + store_signature(p, kSecret)).c_str(),
                         "&dat=" + p, kForm));
    }
  }
  const CommandRun m = run_store_command({"--migrate-from", "sqlite:" + old_db, "--db", db_});
  if (GetParam() == Backend::sqlite) {
    EXPECT_EQ(m.status, 2);
    EXPECT_NE(m.err.find("--migrate-from copies into PostgreSQL"), std::string::npos) << m.err;
    return;
  }
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_EQ(m.out, "copied 2 revisions from " + old_db + "\n");
  // Asked of the fixture's server, which was already running on db_ when the copy was made.
  EXPECT_EQ(loaded_text(2), kOtherLevel);
  EXPECT_NE(admin({"--history", "2"}).out.find("slot 2: 2 revisions"), std::string::npos);
  // A second copy into a database that now holds levels is turned down, so the revisions are not
  // doubled.
  const CommandRun again = run_store_command({"--migrate-from", "sqlite:" + old_db, "--db", db_});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("holds levels already"), std::string::npos) << again.err;
  const CommandRun missing = run_store_command({"--migrate-from", "sqlite:" + scratch_path("none.sqlite"), "--db", db_});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}

TEST(StoreCommandLine, SecretFromAFileOnlyItsOwnerMayRead) {
  // The mode is set with chmod after the file is written, since the mode of a newly created file
  // would depend on the umask.
  const auto write_secret = [](const std::string& name, const std::string& text, mode_t mode) {
    const std::string path = scratch_path(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
    return path;
  };
  // Only the first line counts, without its line end: the secret is "file-secret-99", and neither
  // the \r nor the second line belongs to it. The environment variable is set as well, to show
  // that the file wins over it.
  const std::string good = write_secret("secret-good", "file-secret-99\r\nsecond line\n", 0600);
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", scratch_path("secret-file.sqlite"), "--secret-file", good},
                           {"VEXO_STORE_SECRET=from-env"}))
      << server.log();
  httplib::Client c("127.0.0.1", server.port());
  const auto post_signed = [&](const std::string& secret) {
    auto r = c.Post((std::string(kSlotPath) + "?fileno=1&check=" + store_signature("QUJD", secret)).c_str(),
                    "&dat=QUJD", kForm);
    return r ? r->status : -1;
  };
  EXPECT_EQ(post_signed("file-secret-99"), 200);
  EXPECT_EQ(post_signed("from-env"), 403);
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_EQ(server.log().find("file-secret-99"), std::string::npos) << server.log();

  // In turn: the group may read, others may write, an empty first line, an empty file, no file,
  // and --secret given as well in either order. The file with the empty first line shows that the
  // secret is not looked for further down.
  const std::vector<std::vector<std::string>> refused = {
      {"--secret-file", write_secret("secret-group", "file-secret-99\n", 0640)},
      {"--secret-file", write_secret("secret-others", "file-secret-99\n", 0602)},
      {"--secret-file", write_secret("secret-empty", "\r\nfile-secret-99\n", 0600)},
      {"--secret-file", write_secret("secret-nothing", "", 0600)},
      {"--secret-file", scratch_path("secret-missing")},
      {"--secret-file", good, "--secret", "file-secret-99"},
      {"--secret", "file-secret-99", "--secret-file", good}};
  // The message has to name the flag but must not print the secret, not even when it was given on
  // the command line.
  for (const auto& args : refused) {
    const CommandRun r = run_store_command(args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_NE(r.err.find("--secret-file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("file-secret-99"), std::string::npos) << r.err;
  }
}

// Rows of the revisions table in an SQLite file, after its integrity check; -1 when it fails.
long long checked_revision_count(const std::string& path) {
  // rows stays -1 unless each step succeeds, so a caller that compares it with a minimum fails on
  // a damaged file too.
  sqlite3* db = nullptr;
  long long rows = -1;
  // Read-only, so that looking at a file neither changes it nor creates one that is missing.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::string integrity;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // Finalizing a null statement does nothing in SQLite, so this also covers a failed prepare. s
    // is then cleared, because the second prepare is skipped when the integrity check fails, and
    // the last finalize would otherwise free the same statement twice.
    sqlite3_finalize(s);
    s = nullptr;
    if (integrity == "ok" &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM revisions", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      rows = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  // SQLite wants the handle closed even after a failed open, so this stands outside the if.
  sqlite3_close(db);
  return rows;
}

// One thread saves without pause while the backup runs. The number of acknowledged saves just
// before and just after the backup then gives the range in which the copy's row count must lie.
TEST(StoreCommandLine, BackupWhileSavesRunHoldsEverySaveAcknowledgedBefore) {
  const std::string db = scratch_path("backup-live.sqlite");
  const std::string copy = scratch_path("backup-copy.sqlite");
  // The -wal and -shm files belong to the database and go with it; old ones beside a new database
  // would be leftovers of another run.
  for (const std::string& f : {db, db + "-wal", db + "-shm", copy}) std::filesystem::remove(f);
  StoreProcess server;
  ASSERT_TRUE(server.start({"--db", db, "--secret", kSecret, "--sync", "normal"})) << server.log();
  // Written by the saving thread and read by the test's thread, hence atomic.
  std::atomic<long long> acknowledged{0};
  std::atomic<bool> stop{false}, failed{false};
  std::thread saver([&] {
    httplib::Client c("127.0.0.1", server.port());
    // Goes round the 256 slots, so save 256 is the second revision of slot 0. The text changes
    // with n.
    for (long long n = 0; !stop; ++n) {
      const std::string payload = store_payload("S2TXT_object_type=12\r\nx=" + std::to_string(n) + "\r\ny=1\r\n");
      auto r = c.Post((std::string(kSlotPath) + "?fileno=" + std::to_string(n % 256) +
                       "&check=" + store_signature(payload, kSecret)).c_str(), "&dat=" + payload, kForm);
      if (!r || r->status != 200) {
        failed = true;
        return;
      }
      // Counted after the reply has arrived, so the number can lag behind what is stored but not
      // run ahead of it.
      ++acknowledged;
    }
  });
  while (acknowledged < 200 && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Taken before the backup starts: these saves were all answered by then, so the copy must hold
  // them.
  const long long before = acknowledged;
  const CommandRun backup = run_store_command({"--backup", copy, "--db", db});
  const long long after = acknowledged;
  // Between starting the thread and joining it there is no ASSERT, which could return early and
  // destroy a thread that is still joinable; that ends the whole program.
  stop = true;
  saver.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(backup.status, 0) << backup.err;
  // Without this a backup that blocked every save would pass the test as well.
  EXPECT_GT(after, before) << "no save ran during the backup";
  const long long rows = checked_revision_count(copy);
  EXPECT_GE(rows, before);
  // The one saving thread has at most one request under way, so at most one save can be stored but
  // not yet counted when after is read. With before 210 and after 260, for example, 210 to 261
  // rows are right.
  EXPECT_LE(rows, after + 1);
  EXPECT_FALSE(std::filesystem::exists(copy + ".tmp"));
  EXPECT_EQ(server.stop(SIGTERM), 0);
  // The copy is a store of its own.
  const CommandRun history = run_store_command({"--history", "0", "--db", copy});
  EXPECT_EQ(history.status, 0) << history.err;

  // Failures leave nothing behind; a PostgreSQL store is pg_dump's.
  const std::string nowhere = scratch_path("no-such-folder") + "/copy.sqlite";
  const CommandRun unwritable = run_store_command({"--backup", nowhere, "--db", db});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("vexo-store: "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  // A missing source is an error, and the file must not be created by the attempt to open it.
  const CommandRun missing = run_store_command({"--backup", copy, "--db", scratch_path("backup-none.sqlite")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(scratch_path("backup-none.sqlite")));
  const CommandRun itself = run_store_command({"--backup", db, "--db", db});
  EXPECT_EQ(itself.status, 1);
  const CommandRun pg = run_store_command({"--backup", copy, "--db", "postgresql://u@localhost:5432/x"});
  EXPECT_EQ(pg.status, 2);
  EXPECT_NE(pg.err.find("pg_dump"), std::string::npos) << pg.err;
  // A second command beside --backup and an empty file name are both usage errors.
  EXPECT_EQ(run_store_command({"--backup", copy, "--history", "1", "--db", db}).status, 2);
  EXPECT_EQ(run_store_command({"--backup", "", "--db", db}).status, 2);
}

TEST(StoreCommandLine, HelpUsageErrorsAndTheDefaultDatabase) {
  const CommandRun help = run_store_command({"--help"});
  EXPECT_EQ(help.status, 0);
  // Checks that the help text mentions each of these, which include a variable, an address form
  // and a page besides the flags.
  for (const char* flag : {"--listen", "--port", "--db", "--secret", "VEXO_STORE_SECRET", "--max-payload", "--history",
                           "--restore", "--export", "postgresql://", "--migrate-from", "--thumbnails", "--render-with",
                           "--head-timeout", "--secret-file", "--backup", "pg_dump", "--min-body-rate",
                           "--max-connections", "--max-connections-per-address", "--saves-per-minute",
                           "--trusted-proxy", "--workers", "--backlog", "--hide", "--unhide", "--delete",
                           "--keep-revisions", "--max-level-bytes", "--render-jobs", "--render-cpu",
                           "--render-memory", "--log-format", "/metrics"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
  const CommandRun version = run_store_command({"--version"});
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 looks at the start of the text alone, so the output must begin with
  // "vexo 0.".
  EXPECT_EQ(version.out.rfind("vexo 0.", 0), 0u) << version.out;

  // Covers unknown flags, missing or empty values, numbers out of range such as port 70000, units
  // where a plain number is wanted ("5s"), and commands that do not go together. "--h" is in the
  // list because a flag cannot be shortened. Each must end with status 2.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},         {"--port"},          {"--port", "70000"},       {"--port", "x"},
      {"--history", "256"}, {"--history", "../x"}, {"--restore", "3"},       {"--restore", "3", "0"},
      {"--max-payload", "0"}, {"--secret", ""},  {"--history", "1", "--export", "d"},
      {"--migrate-from", "old.sqlite", "--db", "postgresql:///x"}, {"--migrate-from", "sqlite:old.sqlite"},
      {"--thumbnails", ""}, {"--render-with", ""}, {"--port="}, {"--help=1"}, {"--h"}, {"stray"},
      {"--head-timeout", "0"}, {"--head-timeout", "5s"}, {"--min-body-rate", "0"}, {"--max-connections", "0"},
      {"--max-connections-per-address", "x"}, {"--saves-per-minute", "-1"}, {"--workers", "0"},
      {"--workers", "2000"}, {"--backlog", "0"}, {"--trusted-proxy", "proxy.example"},
      {"--trusted-proxy", "10.0.0.1:80"}, {"--render-jobs", "0"}, {"--render-cpu", "0"},
      {"--render-memory", "-1"}, {"--log-format", "xml"}};
  for (const auto& args : bad) {
    const CommandRun r = run_store_command(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("vexo-store: "), std::string::npos) << args[0];
  }

  // Without --db the database lives in the user's data folder.
  const std::string data = scratch_path("xdg-data");
  // Asking for the history of an empty slot succeeds and creates the database, folders included,
  // below XDG_DATA_HOME.
  const CommandRun h = run_store_command({"--history", "5"}, {"XDG_DATA_HOME=" + data});
  EXPECT_EQ(h.status, 0) << h.err;
  EXPECT_TRUE(std::filesystem::exists(data + "/vexo/store.sqlite"));
  // Values joined with '=' too.
  const std::string joined_db = scratch_path("joined.sqlite");
  const CommandRun joined = run_store_command({"--history=5", "--db=" + joined_db});
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_TRUE(std::filesystem::exists(joined_db));

  // A port in use is a failure, not a second server on it.
  StoreProcess first, second;
  // Both get the same database, which two stores may share, so the port is what stands in the
  // second one's way.
  ASSERT_TRUE(first.start({"--db", scratch_path("busy.sqlite")}));
  EXPECT_FALSE(second.start({"--db", scratch_path("busy.sqlite"), "--port", std::to_string(first.port())}));
  // The second process has ended by itself with status 1, and that is what stop reports, not a
  // death by SIGKILL.
  EXPECT_EQ(second.stop(SIGKILL), 1);
  EXPECT_NE(second.log().find("cannot listen"), std::string::npos) << second.log();
}

}  // namespace
}  // namespace vexo::test
