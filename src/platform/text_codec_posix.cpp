#include <cerrno>
#include <iconv.h>

#include "platform/text_codec.h"

namespace torqwin::platform {

namespace {

std::optional<std::string> Convert(std::string_view in, const std::string& from, const std::string& to) {
  iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  bool ok = true;
  while (srcLeft > 0) {
    if (::iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        const size_t used = static_cast<size_t>(dst - out.data());
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
        continue;
      }
      ok = false;
      break;
    }
  }
  if (ok) ::iconv(cd, nullptr, nullptr, &dst, &dstLeft);
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(dst - out.data()));
  return out;
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view bytes, const std::string& charset) {
  if (charset == "UTF-8") {
    if (!IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  return Convert(bytes, charset, "UTF-8");
}

std::optional<std::string> FromUtf8(std::string_view utf8, const std::string& charset) {
  if (charset == "UTF-8") return std::string(utf8);
  return Convert(utf8, "UTF-8", charset);
}

}  // namespace torqwin::platform
