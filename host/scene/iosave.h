// Chunked streams of scene files. A chunk is an id and a length followed by its bytes,
// which may hold further chunks; readers skip what they do not know.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/scene/maxtypes.h"

class ISave {
 public:
  virtual ~ISave() = default;
  virtual void BeginChunk(unsigned short id) = 0;
  virtual void EndChunk() = 0;
  virtual IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) = 0;
  // Writes the text with its length.
  IOResult WriteWString(const MSTR& s);
  IOResult WriteCString(const std::string& s);
  template <class T>
  IOResult WriteValue(const T& v) {
    ULONG nw = 0;
    return Write(&v, sizeof(T), &nw);
  }
  // The index a target has in the file being written, -1 for null or unknown.
  virtual int GetRefID(void* target) { (void)target; return -1; }
};

class ILoad {
 public:
  virtual ~ILoad() = default;
  // IO_OK with the next chunk of the current level open, IO_END when there is none,
  // IO_ERROR for a damaged chunk.
  virtual IOResult OpenChunk() = 0;
  virtual unsigned short CurChunkID() = 0;
  // Bytes left in the open chunk.
  virtual ULONG CurChunkLength() = 0;
  virtual IOResult CloseChunk() = 0;
  // IO_ERROR when fewer bytes remain in the chunk than asked.
  virtual IOResult Read(void* buf, ULONG nbytes, ULONG* nread) = 0;
  IOResult ReadWString(MSTR& s);
  IOResult ReadCString(std::string& s);
  template <class T>
  IOResult ReadValue(T& v) {
    ULONG nr = 0;
    return Read(&v, sizeof(T), &nr);
  }
  // The target that had index id in the file, null for -1 or an unknown index.
  virtual void* GetAddr(int id) { (void)id; return nullptr; }
};

// Memory-backed streams.
class MemSave : public ISave {
 public:
  void BeginChunk(unsigned short id) override;
  void EndChunk() override;
  IOResult Write(const void* buf, ULONG nbytes, ULONG* nwrit) override;
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // How many chunks are open.
  int Depth() const { return int(open_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<size_t> open_;  // offsets of the open chunks' length fields
};

class MemLoad : public ILoad {
 public:
  MemLoad(const std::uint8_t* data, size_t size) : data_(data), end_(size) {}
  IOResult OpenChunk() override;
  unsigned short CurChunkID() override;
  ULONG CurChunkLength() override;
  IOResult CloseChunk() override;
  IOResult Read(void* buf, ULONG nbytes, ULONG* nread) override;
  bool AtEnd() const;

 private:
  struct Open {
    unsigned short id;
    size_t end;
  };
  size_t Limit() const { return open_.empty() ? end_ : open_.back().end; }
  const std::uint8_t* data_;
  size_t end_;
  size_t pos_ = 0;
  std::vector<Open> open_;
};
