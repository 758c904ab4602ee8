#pragma once
// A vexo-store of the build, started on a free loopback port with a database of its own, and
// stopped when the object goes.
#include <sys/types.h>

#include <string>

namespace vexo::test {

class StoreProcess {
 public:
  // Starts the store with this secret; `url()` is empty when it did not come up.
  explicit StoreProcess(std::string secret, std::string db_name = "store.sqlite");
  ~StoreProcess();
  StoreProcess(const StoreProcess&) = delete;
  StoreProcess& operator=(const StoreProcess&) = delete;

  const std::string& url() const { return url_; }
  void stop();

 private:
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace vexo::test
