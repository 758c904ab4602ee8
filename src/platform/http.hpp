#pragma once
// Asynchronous HTTP: POST a form body, collect the replies between frames.
#include <cstddef>
#include <string>
#include <vector>

namespace vexo {

struct HttpReply {
  int request = 0;
  bool ok = false;
  long status = 0;
  std::string body;
};

class Http {
 public:
  virtual ~Http() = default;
  virtual int post(const std::string& url, const std::string& form_body) = 0;
  virtual void poll(std::vector<HttpReply>& out) = 0;
  virtual std::size_t pending() const = 0;
};

}  // namespace vexo
