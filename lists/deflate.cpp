#include "lists/deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <new>

#include "lists/memory.h"
#include "lists/workbook_parts.h"

namespace zet::lists::parts {
namespace {

// libdeflate's whole-buffer deflate: the fastest there is, but its stream always ends.
std::size_t TailRoom(std::size_t plain) {
  libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
  if (!deflater) return 0;
  const std::size_t room = libdeflate_deflate_compress_bound(deflater, plain);
  libdeflate_free_compressor(deflater);
  return room;
}

bool DeflateTail(std::string_view plain, char* out, std::size_t room, std::size_t& size) {
  libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
  if (!deflater) return false;
  size = libdeflate_deflate_compress(deflater, plain.data(), plain.size(), out, room);
  libdeflate_free_compressor(deflater);
  return size > 0;
}

// zlib's deflate, left open with a sync flush: a stream that another may go on from, at a byte's
// start and with no back reference into it.
std::size_t HeadRoom(std::size_t plain) { return compressBound(static_cast<uLong>(plain)) + 64; }

bool DeflateHead(std::string_view plain, char* out, std::size_t room, std::size_t& size) {
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(room);
  const bool done = deflate(&z, Z_SYNC_FLUSH) == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  size = z.total_out;
  deflateEnd(&z);
  return done;
}

// One piece deflated: the last by libdeflate, any other by zlib.
struct Piece {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0, plain = 0;
  std::uint32_t crc = 0;

  bool Make(std::string_view text, bool last) {
    plain = text.size();
    crc = libdeflate_crc32(0, text.data(), text.size());
    const std::size_t room = last ? TailRoom(text.size()) : HeadRoom(text.size());
    if (room == 0) return false;
    bytes.reset(new (std::nothrow) char[room]);
    if (!bytes) return false;
    return last ? DeflateTail(text, bytes.get(), room, size)
                : DeflateHead(text, bytes.get(), room, size);
  }
};

}  // namespace

std::unique_ptr<Deflated> Deflate(std::string_view content) {
  auto out = std::make_unique<Deflated>();
  out->plain = content.size();
  if (TwoCoresFor(content.size())) {
    const auto head =
        static_cast<std::size_t>(static_cast<double>(content.size()) * kHeadShare);
    Piece first, rest;
    const auto [headDone, tailDone] =
        AtOnce([&] { return first.Make(content.substr(0, head), false); },
               [&] { return rest.Make(content.substr(head), true); });
    if (headDone && tailDone) {
      out->bytes.reset(new (std::nothrow) char[first.size + rest.size]);
      if (out->bytes) {
        std::memcpy(out->bytes.get(), first.bytes.get(), first.size);
        std::memcpy(out->bytes.get() + first.size, rest.bytes.get(), rest.size);
        out->size = first.size + rest.size;
        out->crc = static_cast<std::uint32_t>(
            crc32_combine(first.crc, rest.crc, static_cast<z_off_t>(rest.plain)));
        return out;
      }
    }
  }
  // One core, or the pieces could not be made: in one piece.
  Piece whole;
  if (!whole.Make(content, true)) return nullptr;
  out->bytes = std::move(whole.bytes);
  out->size = whole.size;
  out->crc = whole.crc;
  return out;
}

}  // namespace zet::lists::parts
