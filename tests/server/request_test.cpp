// The store's request handling without sockets: which request is a load, which a save, and the
// status of every refusal.
#include "request.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "protocol/codec.hpp"
#include "protocol/store_protocol.hpp"
#include "sqlite_storage.hpp"
#include "support/harness.hpp"

namespace vexo::store {
namespace {

constexpr const char* kSecret = "s3cret";
constexpr const char* kForm = "application/x-www-form-urlencoded";

RequestRules rules() { return RequestRules{kSecret, 64}; }

std::string sign(const std::string& payload) { return store_signature(payload, kSecret); }

// A save of `payload` to slot `fileno` as the game sends it.
std::string save_target(const std::string& fileno, const std::string& payload) {
  return std::string(kSlotPath) + "?fileno=" + fileno + "&check=" + sign(payload);
}

struct Case {
  const char* what;
  std::string method, target, content_type, body;
  int status;
};

TEST(StoreRequest, RefusalsAndTheirStatus) {
  const std::string slot = std::string(kSlotPath), named = std::string(kNamedPath);
  const std::string solution = std::string(kSolutionPath);
  const std::string big(65, 'A'), fits(64, 'A'), digest = md5_hex("AA");
  const std::string solve = solution + "?fileno=1&rev=1&check=";
  const auto fields = [](const std::string& frames, const std::string& level) {
    return "&frames=" + frames + "&level=" + level + "&dat=";
  };
  const Case cases[] = {
      {"not a POST", "GET", slot + "?fileno=1&check=load", kForm, "", 405},
      {"unknown path", "POST", "/change/dorvan/other.php?fileno=1&check=load", kForm, "&dat=load", 404},
      {"path decoded", "POST", "/change/dorvan/dat%2Ephp?fileno=1&check=load", kForm, "&dat=load", 404},
      {"json body", "POST", slot + "?fileno=1&check=load", "application/json", "{}", 400},
      {"multipart body", "POST", slot + "?fileno=1&check=load", "multipart/form-data; boundary=x", "&dat=load", 400},
      {"bad escape in body", "POST", slot + "?fileno=1&check=load", kForm, "&dat=%zz", 400},
      {"bad escape in query", "POST", slot + "?fileno=1%&check=load", kForm, "&dat=load", 400},
      {"no query", "POST", slot, kForm, "&dat=load", 400},
      {"no fileno", "POST", slot + "?check=load", kForm, "&dat=load", 400},
      {"fileno twice", "POST", slot + "?fileno=1&fileno=2&check=load", kForm, "&dat=load", 400},
      {"no check", "POST", slot + "?fileno=1", kForm, "&dat=load", 400},
      {"slot 256", "POST", slot + "?fileno=256&check=load", kForm, "&dat=load", 400},
      {"slot -1", "POST", slot + "?fileno=-1&check=load", kForm, "&dat=load", 400},
      {"slot 1000", "POST", slot + "?fileno=1000&check=load", kForm, "&dat=load", 400},
      {"slot empty", "POST", slot + "?fileno=&check=load", kForm, "&dat=load", 400},
      {"slot with blank", "POST", slot + "?fileno=+1&check=load", kForm, "&dat=load", 400},
      {"slot hex", "POST", slot + "?fileno=0x1&check=load", kForm, "&dat=load", 400},
      {"name with dots up", "POST", named + "?fileno=../x&check=load", kForm, "&dat=load", 400},
      {"name escaped dots", "POST", named + "?fileno=%2E%2E&check=load", kForm, "&dat=load", 400},
      {"name hidden", "POST", named + "?fileno=.x&check=load", kForm, "&dat=load", 400},
      {"name with slash", "POST", named + "?fileno=a%2Fb&check=load", kForm, "&dat=load", 400},
      {"name too long", "POST", named + "?fileno=" + std::string(65, 'n') + "&check=load", kForm, "&dat=load", 400},
      {"save without dat", "POST", save_target("1", ""), kForm, "&data=x", 400},
      {"save with dat twice", "POST", save_target("1", "AA"), kForm, "&dat=AA&dat=AA", 400},
      {"payload over the cap", "POST", save_target("1", big), kForm, "&dat=" + big, 413},
      {"body over the cap", "POST", slot + "?fileno=1&check=load", kForm, std::string(max_body_for(64) + 1, 'a'), 413},
      {"wrong signature", "POST", slot + "?fileno=1&check=" + sign("other"), kForm, "&dat=AA", 403},
      {"upper-case signature", "POST", slot + "?fileno=1&check=" + [] {
         std::string s = sign("AA");
         for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return s;
       }(), kForm, "&dat=AA", 403},
      {"signature without secret", "POST", slot + "?fileno=1&check=" + md5_hex("AA"), kForm, "&dat=AA", 403},
      {"check empty", "POST", slot + "?fileno=1&check=", kForm, "&dat=AA", 403},
      {"bad slot before bad signature", "POST", slot + "?fileno=300&check=bad", kForm, "&dat=AA", 400},
      {"big payload before bad signature", "POST", slot + "?fileno=1&check=bad", kForm, "&dat=" + big, 413},
      // A maker's solution: its revision, frame count and level digest come before its signature.
      {"solution without rev", "POST", solution + "?fileno=1&check=bad", kForm, fields("5", digest) + "AA", 400},
      {"solution for rev 0", "POST", solution + "?fileno=1&rev=0&check=bad", kForm, fields("5", digest) + "AA", 400},
      {"solution of 0 frames", "POST", solve + "bad", kForm, fields("0", digest) + "AA", 400},
      {"solution of a named level", "POST", solution + "?fileno=x.txt&rev=1&check=bad", kForm,
       fields("5", digest) + "AA", 400},
      {"solution digest not hex", "POST", solve + "bad", kForm, fields("5", std::string(32, 'g')) + "AA", 400},
      {"solution without script", "POST", solve + "bad", kForm, "&frames=5&level=" + digest, 400},
      {"solution over the cap", "POST", solve + "bad", kForm, fields("5", digest) + big, 413},
      {"solution checked as a load", "POST", solve + "load", kForm, fields("5", digest) + "AA", 403},
  };
  for (const Case& c : cases) {
    const Decision d = decide({c.method, c.target, c.content_type, c.body}, rules());
    EXPECT_EQ(d.action, Action::refuse) << c.what;
    EXPECT_EQ(d.status, c.status) << c.what;
    EXPECT_EQ(d.payload, "") << c.what;
  }
  // The cap itself still fits.
  EXPECT_EQ(decide({"POST", save_target("1", fits), kForm, "&dat=" + fits}, rules()).action, Action::save);
}

TEST(StoreRequest, LoadsAndSavesAsTheGameSendsThem) {
  struct Accepted {
    const char* what;
    std::string target, content_type, body;
    Action action;
    LevelKey key;
    std::string payload;
  };
  const std::string slot = std::string(kSlotPath), named = std::string(kNamedPath);
  const Accepted cases[] = {
      {"load slot 0", slot + "?fileno=0&check=load", kForm, "&dat=load", Action::load, slot_key(0), ""},
      {"load slot 255", slot + "?fileno=255&check=load", kForm, "&dat=load", Action::load, slot_key(255), ""},
      {"leading zeros", slot + "?fileno=007&check=load", kForm, "&dat=load", Action::load, slot_key(7), ""},
      {"no content type", slot + "?fileno=3&check=load", "", "&dat=load", Action::load, slot_key(3), ""},
      {"content type with charset", slot + "?fileno=3&check=load", "Application/X-WWW-Form-Urlencoded; charset=UTF-8",
       "&dat=load", Action::load, slot_key(3), ""},
      {"load named", named + "?fileno=00.txt&check=load", kForm, "&dat=load", Action::load,
       LevelKey{Shelf::named, "00.txt"}, ""},
      {"save", save_target("12", "UzJUWFQ"), kForm, "&dat=UzJUWFQ", Action::save, slot_key(12), "UzJUWFQ"},
      {"empty editor", save_target("12", ""), kForm, "&dat=", Action::save, slot_key(12), ""},
      {"escaped payload, signed decoded", save_target("1", "a-b_c"), kForm, "&dat=a%2Db%5Fc", Action::save,
       slot_key(1), "a-b_c"},
      {"save named", named + "?fileno=00.txt&check=" + sign("QUJD"), kForm, "&dat=QUJD", Action::save,
       LevelKey{Shelf::named, "00.txt"}, "QUJD"},
  };
  for (const Accepted& c : cases) {
    const Decision d = decide({"POST", c.target, c.content_type, c.body}, rules());
    EXPECT_EQ(d.action, c.action) << c.what;
    EXPECT_EQ(d.status, 200) << c.what;
    EXPECT_EQ(d.key, c.key) << c.what;
    EXPECT_EQ(d.payload, c.payload) << c.what;
  }
  // "&check=load" is never a signature, so a payload signed as anything cannot be loaded as a save.
  EXPECT_EQ(decide({"POST", slot + "?fileno=1&check=load", kForm, "&dat=" + sign("x")}, rules()).action,
            Action::load);
  // The secret matters.
  EXPECT_EQ(decide({"POST", save_target("1", "AA"), kForm, "&dat=AA"}, RequestRules{"other", 64}).status, 403);
}

// Fails every call, as a full disk or a broken database would.
class BrokenStorage final : public LevelStorage {
 public:
  std::string latest(const LevelKey&, std::optional<std::string>&) override { return "disk on fire"; }
  std::string append(const LevelKey&, std::string_view, std::int64_t&) override { return "disk on fire"; }
  std::string history(const LevelKey&, std::vector<Revision>&) override { return "disk on fire"; }
  std::string restore(const LevelKey&, std::int64_t, std::int64_t&) override { return "disk on fire"; }
  std::string for_each_latest(const std::function<bool(const LevelKey&, std::int64_t, std::string_view)>&) override {
    return "disk on fire";
  }
  std::string summaries(std::vector<LevelSummary>&) override { return "disk on fire"; }
  std::string revision(const LevelKey&, std::int64_t, std::optional<std::string>&) override { return "disk on fire"; }
  std::string find_levels(const LevelQuery&, std::vector<LevelSummary>&, LevelCounts&) override {
    return "disk on fire";
  }
  std::string for_each_revision(
      const std::function<bool(const LevelKey&, const Revision&, std::string_view)>&) override {
    return "disk on fire";
  }
  std::string check() override { return "disk on fire"; }
  std::string all_revisions(const LevelKey&, std::vector<Revision>&, bool&) override { return "disk on fire"; }
  std::string set_hidden(const LevelKey&, bool, bool&) override { return "disk on fire"; }
  std::string delete_revision(const LevelKey&, std::int64_t, bool&) override { return "disk on fire"; }
  void set_retention(const Retention&) override {}
};

TEST(StoreRequest, ServeKeepsRefusalsAwayFromTheStorage) {
  std::string error;
  const std::string db = test::scratch_path("serve.sqlite");
  auto storage = SqliteStorage::open(db, error);
  ASSERT_TRUE(storage) << error;
  const auto load = [&](const char* fileno) {
    return serve({"POST", std::string(kSlotPath) + "?fileno=" + fileno + "&check=load", kForm, "&dat=load"}, rules(),
                 *storage);
  };

  Reply empty = load("4");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");

  Reply saved = serve({"POST", save_target("4", "QUJD"), kForm, "&dat=QUJD"}, rules(), *storage);
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body, "");  // the game parses every reply: a save's must hold no level
  EXPECT_EQ(saved.revision, 1);
  EXPECT_EQ(saved.level, "4");

  for (const std::string& body : {std::string("&dat=QUJE"), std::string("&dat=") + std::string(65, 'A')}) {
    Reply refused = serve({"POST", save_target("4", "QUJD"), kForm, body}, rules(), *storage);
    EXPECT_NE(refused.status, 200);
    EXPECT_EQ(refused.body, "");
  }
  EXPECT_EQ(load("4").body, "QUJD");
  std::vector<Revision> revisions;
  EXPECT_EQ(storage->history(slot_key(4), revisions), "");
  EXPECT_EQ(revisions.size(), 1u);

  BrokenStorage broken;
  const std::string save = save_target("4", "QUJD"), load_4 = std::string(kSlotPath) + "?fileno=4&check=load";
  for (const RequestView& r : {RequestView{"POST", save, kForm, "&dat=QUJD"}, RequestView{"POST", load_4, kForm, ""}}) {
    Reply failed = serve(r, rules(), broken);
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "");
    EXPECT_EQ(failed.error, "disk on fire");
  }
}

}  // namespace
}  // namespace vexo::store
