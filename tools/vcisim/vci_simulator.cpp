/*
 * Turns a raw byte stream into request frames, acts on them and hands reply frames to the output
 * callback. Bytes collect in pending_ until feed finds a complete, correct frame; its payload goes
 * to handle, which changes the simulated state and answers through reply, where the configured
 * faults are added. Everything runs in the caller's thread, so replies are out before feed returns
 * and a split reply holds the caller up for its pause. Pages and the chunk count last for the life
 * of the object, while reset drops unfinished input.
 */
#include "vci_simulator.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace torqwin::vcisim {
namespace {

// The bytes before the payload: AA 55, length high and low, the complements of both, and the
// sequence number. One sum byte follows the payload, so a frame takes kHeader + length + 1 bytes.
constexpr size_t kHeader = 7;
// The longest request payload accepted. A chance AA 55 with a larger length is rejected at once
// instead of making feed wait for up to 65535 bytes.
constexpr size_t kMaxRequest = 4096;

// Text for the trace: the bytes AA and 55 give "AA 55". The buffer just fits a blank, two digits
// and the closing zero.
std::string hex(const uint8_t* bytes, size_t count) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", bytes[i]);
    out += b;
  }
  return out;
}

// Reads a number with its high byte first: 01 02 gives 258. `n` may be at most 4, or the leading
// bytes are shifted out.
uint32_t be(const uint8_t* p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Reads the version from bytes 1024 to 1027 of an image, low byte first, unlike the numbers in the
// frames. An image below 3328 bytes counts as version 0.
uint32_t imageVersion(const std::vector<uint8_t>& image) {
  if (image.size() < 3328) return 0;
  return static_cast<uint32_t>(image[1024]) | static_cast<uint32_t>(image[1025]) << 8 |
         static_cast<uint32_t>(image[1026]) << 16 | static_cast<uint32_t>(image[1027]) << 24;
}

}  // namespace

// Sequence 1 with the payload 05 gives AA 55 00 01 FF FE 01 05 03. The last byte is the sum of the
// ones before it, marker included, cut to eight bits: 771 - 3 * 256 = 3.
std::vector<uint8_t> MakeFrame(uint8_t sequence, const std::vector<uint8_t>& payload) {
  const size_t n = payload.size();
  std::vector<uint8_t> f;
  f.reserve(n + 8);
  f.push_back(0xAA);
  f.push_back(0x55);
  f.push_back(static_cast<uint8_t>(n >> 8));
  f.push_back(static_cast<uint8_t>(n));
  f.push_back(static_cast<uint8_t>(~(n >> 8)));
  f.push_back(static_cast<uint8_t>(~n));
  f.push_back(sequence);
  f.insert(f.end(), payload.begin(), payload.end());
  uint32_t sum = 0;
  for (uint8_t b : f) sum += b;
  f.push_back(static_cast<uint8_t>(sum));
  return f;
}

VciSimulator::VciSimulator(Identity identity, Faults faults, Output output, Trace trace)
    : identity_(std::move(identity)), faults_(faults), output_(std::move(output)), trace_(std::move(trace)) {}

// An unknown page yields a shared empty image, so the reference is valid in that case too. The
// image of a known page changes with its next chunk.
const std::vector<uint8_t>& VciSimulator::image(uint8_t page) const {
  static const std::vector<uint8_t> kEmpty;
  const auto it = pages_.find(page);
  return it == pages_.end() ? kEmpty : it->second.image;
}

// Input may be cut anywhere: an unfinished frame stays in pending_ for the next call, and several
// frames in one call are handled in order.
void VciSimulator::feed(const uint8_t* bytes, size_t count) {
  pending_.insert(pending_.end(), bytes, bytes + count);
  for (;;) {
    // Drop everything before the next start marker.
    size_t start = 0;
    while (start + 1 < pending_.size() && !(pending_[start] == 0xAA && pending_[start + 1] == 0x55)) ++start;
    // The search stops before the last byte, so a final 0xAA is kept; its 0x55 may come with the
    // next call.
    if (start > 0) pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(start));
    if (pending_.size() < kHeader) return;
    const size_t length = be(&pending_[2], 2);
    // The header is checked before the payload is waited for, so a false marker cannot block the
    // frames behind it. A payload of length 0 is refused too.
    if (pending_[4] != static_cast<uint8_t>(~pending_[2]) || pending_[5] != static_cast<uint8_t>(~pending_[3]) ||
        length == 0 || length > kMaxRequest) {
      if (trace_) trace_("bad header " + hex(pending_.data(), kHeader));
      // Just one byte is dropped, since a real start marker may lie inside the rejected bytes. The
      // search then goes on from there.
      pending_.erase(pending_.begin());
      continue;
    }
    if (pending_.size() < kHeader + length + 1) return;
    uint32_t sum = 0;
    for (size_t i = 0; i < kHeader + length; ++i) sum += pending_[i];
    if (static_cast<uint8_t>(sum) != pending_[kHeader + length]) {
      if (trace_) trace_("bad sum " + hex(pending_.data(), kHeader + length + 1));
      pending_.erase(pending_.begin());
      continue;
    }
    if (trace_) trace_("frame " + hex(pending_.data(), kHeader + length + 1));
    const uint8_t sequence = pending_[6];
    std::vector<uint8_t> payload(pending_.begin() + kHeader, pending_.begin() + static_cast<long>(kHeader + length));
    // The payload has been copied out above, because this erase invalidates iterators into
    // pending_.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(kHeader + length + 1));
    handle(sequence, payload);
  }
}

// Chunks must follow each other without a gap. After 256 bytes at offset 0 and 256 at offset 256,
// the next offset must be 512, or 0 to start over; 256 again is refused. A refused chunk adds
// nothing to the image.
bool VciSimulator::writeChunk(uint8_t page, uint32_t offset, uint16_t length, const uint8_t* data, size_t available) {
  if (length == 0 || length > 256 || available != length) return false;
  auto& image = pages_[page].image;
  if (offset == 0) image.clear();  // a new download of the page starts over
  if (offset != image.size()) return false;
  image.insert(image.end(), data, data + length);
  // Replaces a version given by setPage: it reads 0 until the image has 3328 bytes, then comes
  // from the image itself.
  pages_[page].version = imageVersion(image);
  if (onImage) onImage(page, image);
  return true;
}

// Carries out one request. An unknown command, or one whose size does not fit, is dropped without
// a reply.
void VciSimulator::handle(uint8_t sequence, const std::vector<uint8_t>& p) {
  const size_t n = p.size();
  if (n >= 2 && p[0] == 0x00) {
    switch (p[1]) {
      case 0x02:  // program list
        if (n == 3 && p[2] == 0xFF) {
          // The count of pages, then for each its number and version, low byte first: page 3 with
          // version 0x0102 adds 03 02 01 00 00. The map keeps the pages in ascending order.
          std::vector<uint8_t> r = {0x02, static_cast<uint8_t>(pages_.size())};
          for (const auto& [page, info] : pages_) {
            r.push_back(page);
            for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(info.version >> (8 * i)));
          }
          reply(sequence, std::move(r));
        }
        return;
      case 0xFE:  // restart into a page
        if (n == 3) {
          if (p[2] == 0) {
            runningPage_ = 0;  // the loader restarts without a word
          } else if (pages_.count(p[2])) {
            // The page changes even when noRunReply holds the answer back. A page that is not in
            // the list changes nothing and gets no reply.
            runningPage_ = p[2];
            if (!faults_.noRunReply) reply(sequence, {p[2]});
          }
        }
        return;
      case 0x08:    // chunk with 32-bit offset
      case 0x05: {  // chunk with 16-bit offset
        const bool wide = p[1] == 0x08;
        // The header is 00, command, page, offset of 4 or 2 bytes, and length of 2 bytes: 3 + 4 +
        // 2 = 9 or 3 + 2 + 2 = 7. The length is therefore read from its last two bytes in both
        // forms.
        const size_t header = wide ? 9 : 7;
        if (n < header) return;
        // Counts refused and unanswered chunks as well and never restarts. A fault thus hits one
        // chunk, and the same chunk sent again has a new index and can pass.
        const long index = chunkIndex_++;
        // Returns before writeChunk, so the silent chunk is not stored and fits when it is sent
        // again.
        if (index == faults_.silentChunk) return;
        const uint32_t offset = wide ? be(&p[3], 4) : be(&p[3], 2);
        const auto length = static_cast<uint16_t>(be(&p[header - 2], 2));
        const bool ok = index != faults_.failChunk && writeChunk(p[2], offset, length, p.data() + header, n - header);
        if (ok)
          reply(sequence, {p[1], 0x00, p[2]});
        else
          reply(sequence, {p[1], 0x01});
        return;
      }
      case 0x01: {  // device information
        std::vector<uint8_t> r = {0x01};
        if (identity_.loaderLayout) {
          r.insert(r.end(), {0x00, 0x00, identity_.hardwareLow[0], identity_.hardwareLow[1]});
          // The serial number has a fixed field of ten bytes here, cut or filled with zeros. The
          // other layout sends it at full length with a closing zero.
          for (size_t i = 0; i < 10; ++i)
            r.push_back(i < identity_.serialNumber.size() ? static_cast<uint8_t>(identity_.serialNumber[i]) : 0);
        } else {
          r.push_back(static_cast<uint8_t>(identity_.capabilityWord >> 8));
          r.push_back(static_cast<uint8_t>(identity_.capabilityWord));
          r.insert(r.end(), identity_.hardwareLow, identity_.hardwareLow + 2);
          r.insert(r.end(), identity_.softwareVersion, identity_.softwareVersion + 4);
          r.insert(r.end(), identity_.productionDate, identity_.productionDate + 4);
          r.insert(r.end(), identity_.serialNumber.begin(), identity_.serialNumber.end());
          r.push_back(0);
        }
        reply(sequence, std::move(r));
        return;
      }
      case 0x06: {  // system name
        std::vector<uint8_t> r = {0x06};
        r.insert(r.end(), identity_.systemName.begin(), identity_.systemName.end());
        r.push_back(0);
        reply(sequence, std::move(r));
        return;
      }
      case 0xF0:  // link version
        reply(sequence, {0xF0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(identity_.linkVersion >> 8),
                         static_cast<uint8_t>(identity_.linkVersion)});
        return;
      default: return;
    }
  }
  if (n == 4 && p[0] == 0x05 && p[1] == 0x01 && p[2] == 0x00) {  // vehicle family
    family_ = p[3];
    if (trace_) trace_("family " + std::to_string(family_));
    reply(sequence, {0x05});
    return;
  }
  if (n == 2 && p[0] == 0x06 && p[1] == 0x07) {  // Wi-Fi module configuration
    wifiConfigured_ = true;
    reply(sequence, {0x06, 0x07, 0x00});
    return;
  }
}

// `corrupt` is 0 for an intact frame or picks one kind of damage. Case 3 renews the sum after the
// change, so the length complement alone gives the frame away.
void VciSimulator::sendFrame(uint8_t sequence, const std::vector<uint8_t>& payload, int corrupt) {
  auto frame = MakeFrame(sequence, payload);
  if (corrupt == 1) frame[5] ^= 0x01;      // length complement
  if (corrupt == 2) frame.back() ^= 0x01;  // sum
  if (corrupt == 3) {                      // high length byte, with a sum that fits it
    frame[2] ^= 0x01;
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < frame.size(); ++i) sum = static_cast<uint8_t>(sum + frame[i]);
    frame.back() = sum;
  }
  output_(frame.data(), frame.size());
}

// Sends the noise, the decoys and the keep-alive first and the real reply last, so the receiver
// must get past them to find it. Decoys have the length of the reply but are filled with 0xEE,
// which shows if one is taken for the answer.
void VciSimulator::reply(uint8_t sequence, std::vector<uint8_t> payload) {
  if (faults_.silent) return;
  if (faults_.oversize > payload.size()) payload.resize(faults_.oversize, 0);
  const uint8_t seq = faults_.replySequenceFF ? 0xFF : sequence;
  const std::vector<uint8_t> decoy(payload.size(), 0xEE);
  if (faults_.noise) {
    // The last byte is a lone 0xAA right before the next frame, so the receiver sees AA AA 55 and
    // must start at the second AA.
    static const uint8_t kNoise[] = {0x00, 0x13, 0xAA, 0x01, 0x55, 0x7E, 0xAA};
    output_(kNoise, sizeof kNoise);
  }
  if (faults_.badComplement) sendFrame(seq, decoy, 1);
  if (faults_.badSum) sendFrame(seq, decoy, 2);
  if (faults_.badLengthHigh) sendFrame(seq, decoy, 3);
  // The cast wraps the number: for sequence 0 the decoy carries 255.
  if (faults_.wrongSequence) sendFrame(static_cast<uint8_t>(sequence - 1), decoy, 0);
  if (faults_.keepAlive) sendFrame(seq, {0xFF, 0xFF, 0x00, 0x00}, 0);
  if (faults_.splitReplyMs > 0) {
    // As a Bluetooth or Wi-Fi link may deliver it: the start byte alone, the rest later.
    const auto frame = MakeFrame(seq, payload);
    // Goes to the output directly, because sendFrame would deliver the frame in one piece.
    output_(frame.data(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(faults_.splitReplyMs));
    output_(frame.data() + 1, frame.size() - 1);
    return;
  }
  sendFrame(seq, payload, 0);
}

}  // namespace torqwin::vcisim
