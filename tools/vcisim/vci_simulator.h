// A simulated VCI: takes the bytes the shell writes, answers every complete request frame with
// the reply frames it would send, and keeps the state the commands change (program pages and
// their images, the running page, the vehicle family, the Wi-Fi configuration).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace torqwin::vcisim {

struct Faults {
  bool silent = false;           // never answer
  bool noise = false;            // noise bytes (with lone 0xAA) before every reply
  bool badComplement = false;    // a decoy with a wrong length complement before every reply
  bool badSum = false;           // a decoy with a wrong sum before every reply
  bool badLengthHigh = false;    // a decoy whose high length byte disagrees with its complement
                                 // (sum correct) before every reply
  bool wrongSequence = false;    // a decoy carrying the previous sequence number before every reply
  bool keepAlive = false;        // a keep-alive frame before every reply
  bool replySequenceFF = false;  // replies carry 0xFF instead of the request's number
  bool noRunReply = false;       // 00 FE pp is never answered
  size_t oversize = 0;           // pad every reply to this many payload bytes (0 = off)
  long failChunk = -1;           // refuse the chunk with this index (0-based, counted over the run)
  long silentChunk = -1;         // do not answer the chunk with this index
  int splitReplyMs = 0;          // send each reply's first byte, pause this long, then the rest
};

struct Identity {
  uint16_t capabilityWord = 0x8000;
  uint8_t hardwareLow[2] = {0x01, 0x00};  // bytes 3-4 of the device information
  uint8_t softwareVersion[4] = {0x02, 0x01, 0x00, 0x05};
  uint8_t productionDate[4] = {0x20, 0x24, 0x03, 0x05};
  std::string serialNumber = "TQ12345678";
  std::string systemName = "TORQWIN-VCI";
  uint16_t linkVersion = 0x1234;  // four BCD digits, reply bytes 7 and 8
  bool loaderLayout = false;      // device information in the loader layout
};

class VciSimulator {
 public:
  using Output = std::function<void(const uint8_t*, size_t)>;
  using Trace = std::function<void(const std::string&)>;

  VciSimulator(Identity identity, Faults faults, Output output, Trace trace = {});

  void setPage(uint8_t page, uint32_t version) { pages_[page].version = version; }
  // Bytes from the shell; complete frames are answered through the output.
  void feed(const uint8_t* bytes, size_t count);
  void reset() { pending_.clear(); }

  const std::vector<uint8_t>& image(uint8_t page) const;
  int runningPage() const { return runningPage_; }
  int family() const { return family_; }
  bool wifiConfigured() const { return wifiConfigured_; }

  // Called after a chunk has been written to a page.
  std::function<void(uint8_t page, const std::vector<uint8_t>& image)> onImage;

 private:
  struct Page {
    uint32_t version = 0;
    std::vector<uint8_t> image;
  };
  void handle(uint8_t sequence, const std::vector<uint8_t>& payload);
  void reply(uint8_t sequence, std::vector<uint8_t> payload);
  void sendFrame(uint8_t sequence, const std::vector<uint8_t>& payload, int corrupt);
  bool writeChunk(uint8_t page, uint32_t offset, uint16_t length, const uint8_t* data, size_t available);

  Identity identity_;
  Faults faults_;
  Output output_;
  Trace trace_;
  std::vector<uint8_t> pending_;
  std::map<uint8_t, Page> pages_;
  int runningPage_ = 0;
  int family_ = -1;
  bool wifiConfigured_ = false;
  long chunkIndex_ = 0;
};

// Frame of `payload` (any length up to 65535) with `sequence`.
std::vector<uint8_t> MakeFrame(uint8_t sequence, const std::vector<uint8_t>& payload);

}  // namespace torqwin::vcisim
