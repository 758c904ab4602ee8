// The game's HTTP client saving and loading through the TLS proxy of dist/vexo-store.nginx.conf,
// against a certificate made here: nginx in front of a real vexo-store on loopback.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/store_protocol.hpp"
#include "platform/http.hpp"
#include "server/store_process.hpp"
#include "storage/store_client.hpp"
#include "support/harness.hpp"

// Handed to posix_spawn so that nginx inherits the test's environment. POSIX leaves this
// declaration to the program, and it must stand outside the namespace to name the C library's
// variable.
extern "C" char** environ;

namespace vexo {
namespace {

const std::string kSecret = "tls-test-secret";
// The configuration file that the project ships, reached from the assets directory, so the test
// exercises that file and not a copy.
const std::string kExample = std::string(VEXO_SOURCE_ASSETS) + "/../dist/vexo-store.nginx.conf";

// Searches fixed directories rather than PATH, since the sbin ones are often missing from an
// ordinary user's PATH. The first executable match wins; an empty string means there is none.
std::string find_program(const char* name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// A port that was free a moment ago (nginx cannot be told to pick one and say which).
int free_port() {
  // Binding to port 0 lets the kernel choose, and getsockname tells which one it took. Closing the
  // socket gives the port up again, so another process can grab it before nginx does; SetUp
  // retries for that reason. Returns 0 on failure.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(s);
  return port;
}

// A completed connect means that something is listening on the port. start_nginx uses this to
// learn when nginx is ready.
bool accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(s);
  return ok;
}

// Replaces the one occurrence of `from`; false when it is not there once.
bool replace_once(std::string& text, const std::string& from, const std::string& to) {
  // The second search starts one past the first hit, so a repeated text is refused as well as a
  // missing one. The text is left as it was in both cases.
  const std::size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

// Posts with the game's client and waits for the reply.
HttpReply exchange(CurlHttp& http, const StoreRequest& request) {
  http.post(request.url, request.body);
  std::vector<HttpReply> replies;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Replies only arrive through poll(), so it is called again and again for up to 20 seconds. On a
  // timeout the caller gets a default HttpReply. Taking the front one is enough because the
  // callers have one request under way at a time.
  while (replies.empty() && std::chrono::steady_clock::now() < give_up) {
    http.poll(replies);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return replies.empty() ? HttpReply{} : replies.front();
}

class StoreOverTls : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = find_program("nginx");
    if (nginx_.empty())
      GTEST_SKIP() << "nginx is not installed (scripts/deps.sh --test installs it): the https path through "
                      "the TLS proxy is not tested";
    const std::string openssl = find_program("openssl");
    ASSERT_FALSE(openssl.empty()) << "openssl is needed to make the test's certificate (scripts/deps.sh --test)";
    dir_ = test::scratch_path("tls");
    std::filesystem::create_directories(dir_ + "/temp");
    cert_ = dir_ + "/cert.pem";
    // The client connects to an IP address, so the address has to be among the certificate's
    // alternative names. -nodes leaves the key without a passphrase, which nginx could not ask for
    // here.
    const test::CommandRun made = test::run_program(
        {openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
         dir_ + "/key.pem", "-out", cert_},
        {}, 30);
    ASSERT_EQ(made.status, 0) << made.err;

    // The store comes up before nginx, because its port is written into the proxy's configuration.
    ASSERT_TRUE(store_.start({"--db", dir_ + "/store.sqlite", "--secret", kSecret})) << store_.log();
    // A start that loses its port to another process leaves nginx_pid_ negative, and the next
    // attempt picks new ports.
    for (int attempt = 0; attempt < 3 && nginx_pid_ < 0; ++attempt) start_nginx();
    ASSERT_GT(nginx_pid_, 0) << test::read_file(dir_ + "/error.log");
  }

  void TearDown() override {
    // A positive pid also means that waiter_ is running. It has to be joined, since destroying a
    // joinable std::thread ends the process. After a skipped or failed SetUp there is nothing to
    // stop.
    if (nginx_pid_ > 0) {
      ::kill(nginx_pid_, SIGTERM);
      waiter_.join();
    }
  }

  // The example as shipped, with this test's ports, files and log, inside a minimal nginx.conf.
  void start_nginx() {
    // Each replacement must hit exactly once. If the example's wording changes, the test fails
    // here instead of running nginx on port 443 or with a certificate path that does not exist.
    std::string site = test::read_file(kExample);
    https_port_ = free_port();
    http_port_ = free_port();
    ASSERT_TRUE(replace_once(site, "listen 443 ssl http2;", "listen 127.0.0.1:" + std::to_string(https_port_) + " ssl http2;"));
    ASSERT_TRUE(replace_once(site, "listen [::]:443 ssl http2;", ""));
    ASSERT_TRUE(replace_once(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(http_port_) + ";"));
    ASSERT_TRUE(replace_once(site, "listen [::]:80;", ""));
    ASSERT_TRUE(replace_once(site, "server 127.0.0.1:8787;", "server 127.0.0.1:" + std::to_string(store_.port()) + ";"));
    ASSERT_TRUE(replace_once(site, "/etc/ssl/certs/store.example.org.pem", cert_));
    ASSERT_TRUE(replace_once(site, "/etc/ssl/private/store.example.org.key", dir_ + "/key.pem"));
    ASSERT_TRUE(replace_once(site, "/var/log/nginx/vexo-store.log", dir_ + "/access.log"));
    const passwd* me = ::getpwuid(::geteuid());
    // The stream is a temporary, so the file is flushed and closed before nginx is spawned. With
    // daemon and master process off, the spawned pid is the server itself, and signals and waitpid
    // reach it. The temp paths point into the test's directory because the built-in ones may not
    // be writable.
    std::ofstream(dir_ + "/nginx.conf")
        << "daemon off;\nmaster_process off;\nuser " << (me ? me->pw_name : "nobody") << ";\npid " << dir_
        << "/nginx.pid;\nerror_log " << dir_ << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
        << "  client_body_temp_path " << dir_ << "/temp/body;\n  proxy_temp_path " << dir_ << "/temp/proxy;\n"
        << "  fastcgi_temp_path " << dir_ << "/temp/fastcgi;\n  uwsgi_temp_path " << dir_ << "/temp/uwsgi;\n"
        << "  scgi_temp_path " << dir_ << "/temp/scgi;\n  access_log off;\n" << site << "\n}\n";
    std::vector<std::string> args{nginx_, "-p", dir_, "-e", dir_ + "/error.log", "-c", dir_ + "/nginx.conf"};
    std::vector<char*> argv;
    // The pointers refer to the strings in `args`, which must stay unchanged until the spawn; the
    // array ends with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, (dir_ + "/nginx.stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0) << "cannot run " << nginx_;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < give_up) {
      // Returning here leaves nginx_pid_ at -1, which tells SetUp to try again. The call has
      // already reaped the process.
      if (::waitpid(pid, &status, WNOHANG) == pid) return;  // it stopped: a port taken meanwhile
      // Both listeners have to answer, as the test uses https and plain http. If they do not
      // within ten seconds, the process is killed and reaped below.
      if (accepts(https_port_) && accepts(http_port_)) {
        nginx_pid_ = pid;
        // Reaps nginx as soon as it exits. Joining this thread is how TearDown and the test wait
        // for the exit, so the pid must not be waited for elsewhere from here on.
        waiter_ = std::thread([pid] {
          int st = 0;
          ::waitpid(pid, &st, 0);
        });
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }

  std::string nginx_, dir_, cert_;
  test::StoreProcess store_;
  int nginx_pid_ = -1, https_port_ = 0, http_port_ = 0;
  std::thread waiter_;
};

TEST_F(StoreOverTls, TheGameSavesAndLoadsThroughTheProxyTrustingTheGivenCertificate) {
  const StoreSettings store{"https://127.0.0.1:" + std::to_string(https_port_), kSecret};
  // Takes the place of getenv: the one variable it knows names the test's certificate, and other
  // names count as unset.
  const auto environment = [&](const char* name) {
    return std::string(name) == "VEXO_STORE_CA_FILE" ? cert_.c_str() : nullptr;
  };
  CurlHttp game(http_settings_from_env(environment));
  // A level large enough that nginx keeps its body in a file on the way, as it does for real saves.
  std::string level;
  // A record is 31 characters plus the digits of i, which makes 103890 for 3000 records. In
  // unpadded Base64 that is 138520, well over the 64000 asserted next.
  for (int i = 0; i < 3000; ++i) level += "S2TXT_object_type=12\r\nx=" + std::to_string(i) + "\r\ny=5\r\n";
  ASSERT_GT(store_payload(level).size(), 64000u);

  const HttpReply saved = exchange(game, save_slot_request(store, 7, level));
  EXPECT_TRUE(saved.ok) << saved.status << test::read_file(dir_ + "/error.log");
  EXPECT_EQ(saved.status, 200);
  const HttpReply loaded = exchange(game, load_slot_request(store, 7));
  ASSERT_TRUE(loaded.ok) << loaded.status;
  std::string text;
  store_payload_text(loaded.body, text, 1 << 22);
  EXPECT_EQ(text, level);
  EXPECT_EQ(exchange(game, load_level_request(store, "00.txt")).status, 200);

  // The system's certificates do not vouch for this one: without the CA file nothing goes through.
  CurlHttp untrusting;
  // The TLS handshake fails before there is an HTTP exchange, so the status stays 0.
  const HttpReply refused = exchange(untrusting, load_slot_request(store, 7));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.status, 0);

  // Monitoring stays off the public side; plain http is sent on to https.
  const StoreSettings plain{"http://127.0.0.1:" + std::to_string(http_port_), kSecret};
  EXPECT_EQ(exchange(game, {store.base_url + "/metrics", ""}).status, 404);
  // Seeing the 301 itself shows that the client reports a redirect instead of following it.
  EXPECT_EQ(exchange(game, load_slot_request(plain, 7)).status, 301);

  // Both logs name each request by the store's id.
  const std::string store_log = store_.log_with("slot=7 status=200");
  const std::size_t at = store_log.find(" id=");
  ASSERT_NE(at, std::string::npos) << store_log;
  // " id=" is four characters long, and the 16 after it are the id to look for in nginx's log.
  const std::string id = store_log.substr(at + 4, 16);
  ::kill(nginx_pid_, SIGQUIT);  // nginx writes its log as it goes; stopping makes sure
  waiter_.join();
  // Tells TearDown that nginx is already gone; a second join would throw.
  nginx_pid_ = -1;
  EXPECT_NE(test::read_file(dir_ + "/access.log").find("id=" + id), std::string::npos)
      << test::read_file(dir_ + "/access.log") << "\n" << store_log;
}

}  // namespace
}  // namespace vexo
