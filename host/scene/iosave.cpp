/*
 * Reads and writes the chunked format in memory. MemSave appends to a growing buffer: BeginChunk
 * reserves an id and a 64-bit length, and EndChunk fills in the length, so the two calls must nest
 * in pairs. MemLoad walks a borrowed buffer with a stack of open chunk ends, and every read is
 * bounded by the innermost one. Strings are written as a 32-bit byte count followed by UTF-8
 * bytes.
 */
#include "host/scene/iosave.h"

#include <cstring>

namespace {
constexpr size_t kHeader = sizeof(unsigned short) + sizeof(std::uint64_t);
}

IOResult ISave::WriteWString(const MSTR& s) {
  std::string u = WideToUtf8(s);
  return WriteCString(u);
}

IOResult ISave::WriteCString(const std::string& s) {
  auto n = std::uint32_t(s.size());
  ULONG nw = 0;
  if (Write(&n, sizeof n, &nw) != IO_OK) return IO_ERROR;
  if (n && Write(s.data(), n, &nw) != IO_OK) return IO_ERROR;
  return IO_OK;
}

IOResult ILoad::ReadWString(MSTR& s) {
  std::string u;
  if (ReadCString(u) != IO_OK) return IO_ERROR;
  s = Utf8ToWide(u);
  return IO_OK;
}

IOResult ILoad::ReadCString(std::string& s) {
  std::uint32_t n = 0;
  ULONG nr = 0;
  if (Read(&n, sizeof n, &nr) != IO_OK) return IO_ERROR;
  // The count is checked against the bytes left in the chunk before resizing, so a damaged count
  // fails instead of allocating that much.
  if (n > CurChunkLength()) return IO_ERROR;
  s.resize(n);
  if (n && Read(s.data(), n, &nr) != IO_OK) return IO_ERROR;
  return IO_OK;
}

void MemSave::BeginChunk(unsigned short id) {
  size_t at = bytes_.size();
  bytes_.resize(at + kHeader);
  std::memcpy(bytes_.data() + at, &id, sizeof id);
  open_.push_back(at + sizeof id);
}

void MemSave::EndChunk() {
  if (open_.empty()) return;
  size_t lenAt = open_.back();
  open_.pop_back();
  // The length counts everything after the length field. With a 2-byte id, a chunk begun at 0 has
  // its length at offset 2; after 5 body bytes the buffer size is 15, giving 15 - 10 = 5.
  auto len = std::uint64_t(bytes_.size() - (lenAt + sizeof(std::uint64_t)));
  std::memcpy(bytes_.data() + lenAt, &len, sizeof len);
}

IOResult MemSave::Write(const void* buf, ULONG nbytes, ULONG* nwrit) {
  auto p = static_cast<const std::uint8_t*>(buf);
  bytes_.insert(bytes_.end(), p, p + nbytes);
  if (nwrit) *nwrit = nbytes;
  return IO_OK;
}

IOResult MemLoad::OpenChunk() {
  size_t limit = Limit();
  if (pos_ >= limit) return IO_END;
  if (limit - pos_ < kHeader) return IO_ERROR;
  unsigned short id;
  std::uint64_t len;
  std::memcpy(&id, data_ + pos_, sizeof id);
  std::memcpy(&len, data_ + pos_ + sizeof id, sizeof len);
  size_t body = pos_ + kHeader;
  // A length running past the enclosing chunk or buffer is rejected, so no later read can leave
  // its parent.
  if (len > limit - body) return IO_ERROR;
  open_.push_back({id, body + size_t(len)});
  pos_ = body;
  return IO_OK;
}

unsigned short MemLoad::CurChunkID() { return open_.empty() ? 0 : open_.back().id; }

ULONG MemLoad::CurChunkLength() { return ULONG(Limit() - pos_); }

IOResult MemLoad::CloseChunk() {
  if (open_.empty()) return IO_ERROR;
  // Jumping to the recorded end skips any bytes the reader left unread.
  pos_ = open_.back().end;
  open_.pop_back();
  return IO_OK;
}

IOResult MemLoad::Read(void* buf, ULONG nbytes, ULONG* nread) {
  if (nread) *nread = 0;
  if (nbytes > Limit() - pos_) return IO_ERROR;
  std::memcpy(buf, data_ + pos_, nbytes);
  pos_ += nbytes;
  if (nread) *nread = nbytes;
  return IO_OK;
}

bool MemLoad::AtEnd() const { return open_.empty() && pos_ >= end_; }
