// A store that cannot write its database starts all the same and serves what it has: on a full
// disk, on a read-only file system, on a PostgreSQL that takes no writes.
#include <httplib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "protocol/store_protocol.hpp"
#include "server/backends.hpp"
#include "store_process.hpp"
#include "support/harness.hpp"

namespace vexo::test {
namespace {

namespace fs = std::filesystem;

const std::string kSecret = "test-secret-4711";
const std::string kLevel = "S2TXT_object_type=12\r\nx=100\r\ny=200\r\n";
const std::string kPicture = "\x89PNG\r\n\x1a\nkept before";
constexpr const char* kForm = "application/x-www-form-urlencoded";

// The signature is made over the payload exactly as it is sent; -1 means that no answer came.
int save(httplib::Client& c, int slot) {
  const std::string payload = store_payload(kLevel);
  auto r = c.Post((std::string(store::kSlotPath) + "?fileno=" + std::to_string(slot) +
                   "&check=" + store_signature(payload, kSecret))
                      .c_str(),
                  "&dat=" + payload, kForm);
  return r ? r->status : -1;
}

// A store on `db` with slot 1 saved and its picture drawn, stopped again.
void make_store(const std::string& db, const std::string& dir) {
  const std::string renderer = dir + "/drawing-vexo";
  // The script ignores the level and writes fixed bytes to the path in its eighth argument. printf
  // reads the octal escapes: 211 is 0x89 and 032 is 0x1a.
  std::ofstream(renderer) << "#!/bin/sh\nprintf '" << "\\211PNG\\r\\n\\032\\nkept before" << "' > \"$8\"\n";
  ::chmod(renderer.c_str(), 0755);
  StoreProcess store;
  ASSERT_TRUE(store.start({"--db", db, "--secret", kSecret, "--render-with", renderer})) << store.log();
  httplib::Client c("127.0.0.1", store.port());
  ASSERT_EQ(save(c, 1), 200);
  // Drawing goes on after the save is answered, hence up to 100 tries 50 ms apart. A picture that
  // never comes does not fail here but in expect_read_only's comparison.
  for (int tries = 0; tries < 100; ++tries) {
    auto r = c.Get("/thumb/slot/1.png");
    if (r && r->body == kPicture) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The server must have ended before its database is copied or switched to read-only.
  ASSERT_EQ(store.stop(SIGTERM, 10), 0);
}

// What a read-only store serves and refuses.
void expect_read_only(StoreProcess& store, const std::string& why) {
  // The log is read without waiting, so both texts must be there by the time start has seen the
  // "listening on" line.
  EXPECT_NE(store.log().find("vexo-store: read-only: "), std::string::npos) << store.log();
  EXPECT_NE(store.log().find(why), std::string::npos) << store.log();
  httplib::Client c("127.0.0.1", store.port());
  auto index = c.Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_NE(index->body.find("/slot/1"), std::string::npos);
  auto text = c.Get("/slot/1.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->body, kLevel);
  // These stores run with "--render-with none", the default of start, so the picture cannot be a
  // fresh drawing.
  auto picture = c.Get("/thumb/slot/1.png?rev=1");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->body, kPicture);
  const std::string payload = "&dat=load";
  auto loaded = c.Post((std::string(store::kSlotPath) + "?fileno=1&check=load").c_str(), payload, kForm);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->body, store_payload(kLevel));
  // Signed the same way as the save make_store got accepted, so the 503 comes from the store's
  // state and not from the request.
  EXPECT_EQ(save(c, 2), 503);
  auto health = c.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 503);
  EXPECT_EQ(health->body.rfind("read-only: saves are refused (", 0), 0u) << health->body;
  EXPECT_EQ(store.stop(SIGTERM, 10), 0);
}

// Tries out what the cases need: -m gives a mount namespace, -r makes the user root inside it, so
// that mount is allowed.
bool mount_namespaces() { return run_program({"/usr/bin/unshare", "-rm", "/bin/true"}).status == 0; }

TEST(ReadOnlyStart, OnAFullDiskOrAReadOnlyFileSystemTheStoreServesWhatItHas) {
  if (!mount_namespaces()) GTEST_SKIP() << "this system gives no mount namespace (unshare -rm)";
  const std::string dir = scratch_path("read-only-start");
  fs::remove_all(dir);
  fs::create_directories(dir + "/made");
  make_store(dir + "/made/store.sqlite", dir);
  struct Case {
    const char* name;
    std::string prepare;  // shell, run in a mount namespace of its own before the store starts
    const char* logged;
  };
  const std::string disk = dir + "/disk", ro = dir + "/ro";
  // dd is meant to fail once the 1 MB disk is full, so "true" keeps the chain going. In the other
  // case the copy comes first, while the folder still takes writes; the bind mount makes it a
  // mount point that can be remounted read-only by itself.
  const Case cases[] = {
      {"full disk",
       "mount -t tmpfs -o size=1m tmpfs '" + disk + "' && cp '" + dir + "/made/store.sqlite' '" + disk +
           "/' && { dd if=/dev/zero of='" + disk + "/fill' bs=4k 2>/dev/null; true; }",
       "disk I/O error"},
      {"read-only file system",
       "cp '" + dir + "/made/store.sqlite' '" + ro + "/' && mount --bind '" + ro + "' '" + ro +
           "' && mount -o remount,bind,ro '" + ro + "'",
       "unable to open database file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Chosen by the case's name, so the text here must match the table's.
    const std::string where = std::string(c.name) == "full disk" ? disk : ro;
    fs::create_directories(where);
    StoreProcess store;
    // After "sh -c script" the next argument becomes $0, here the store's binary, and the rest
    // become "$@". exec puts the store in the shell's place, so stop signals the store itself. A
    // failed preparation ends the shell, and start returns false.
    store.launcher = {"/usr/bin/unshare", "-rm", "/bin/sh", "-c", c.prepare + " && exec \"$0\" \"$@\""};
    ASSERT_TRUE(store.start({"--db", where + "/store.sqlite", "--secret", kSecret})) << store.log();
    expect_read_only(store, c.logged);
  }
}

TEST(ReadOnlyStart, OnAPostgresThatTakesNoWritesTheStoreServesWhatItHas) {
  std::string db, why;
  if (!fresh_database(Backend::postgresql, "read_only_start", db, why)) GTEST_SKIP() << why;
  make_store(db, scratch_path(""));
  const std::size_t from = db.find("///") + 3;
  const std::string name = db.substr(from, db.find('?') - from);
  // The setting reaches only sessions opened afterwards, so it is made between the two stores: the
  // first could still write, the second connects read-only.
  ASSERT_EQ(run_sql(db, "ALTER DATABASE " + name + " SET default_transaction_read_only = on"), "");
  StoreProcess store;
  ASSERT_TRUE(store.start({"--db", db, "--secret", kSecret})) << store.log();
  expect_read_only(store, "read-only transaction");
}

}  // namespace
}  // namespace vexo::test
