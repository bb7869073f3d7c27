#include "lists/xml_stream.h"

#include <expat.h>
#include <strings.h>

#include <algorithm>

namespace zet::lists::parts {

std::string_view LocalName(const char* name) {
  const std::string_view n(name);
  const std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

const char* Attribute(const char** attributes, std::string_view wanted) {
  for (const char** a = attributes; *a; a += 2) {
    if (LocalName(a[0]) == wanted) return a[1];
  }
  return nullptr;
}

Parsed StreamReader::Parse(std::initializer_list<std::string_view> pieces) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return Parsed::NotRead;
  parser_ = parser;
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, &StreamReader::Start, &StreamReader::End);
  XML_SetEntityDeclHandler(parser, &StreamReader::Entity);
  XML_SetXmlDeclHandler(parser, &StreamReader::Declaration);
  bool ok = true;
  // Expat copies what it is given into a buffer of its own: small pieces stay in the cache. A
  // token that does not end in a piece (a long comment) is scanned again from its start with the
  // next: a piece that gave no event is followed by one twice as long, so that the scans add up
  // to a few times the token, not its square.
  constexpr std::size_t kChunk = 1 << 18, kLargest = std::size_t{1} << 30;
  std::size_t chunk = kChunk;
  bool stopped = false;
  enough_ = false;
  for (const std::string_view xml : pieces) {
    for (std::size_t at = 0; ok && at < xml.size();) {
      if (StopAsked(stop_)) {
        stopped = true;
        ok = false;
        break;
      }
      const std::size_t n = std::min(chunk, xml.size() - at);
      const std::uint64_t before = events_;
      ok = XML_Parse(parser, xml.data() + at, static_cast<int>(n), 0) == XML_STATUS_OK;
      at += n;
      chunk = events_ != before ? kChunk : std::min(chunk * 2, kLargest);
    }
  }
  ok = enough_ ? !refused_ : ok && XML_Parse(parser, nullptr, 0, 1) == XML_STATUS_OK && !refused_;
  XML_ParserFree(parser);
  parser_ = nullptr;
  into_ = nullptr;
  if (stopped) return Parsed::Stopped;
  return ok ? Parsed::Read : Parsed::NotRead;
}

void StreamReader::Into(std::string* target) {
  if (target == into_) return;
  into_ = target;
  XML_SetCharacterDataHandler(static_cast<XML_Parser>(parser_),
                              target ? &StreamReader::Text : nullptr);
}

void StreamReader::Enough() {
  enough_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void StreamReader::Refuse() {
  refused_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

std::size_t StreamReader::Here() const {
  return static_cast<std::size_t>(XML_GetCurrentByteIndex(static_cast<XML_Parser>(parser_)));
}

std::size_t StreamReader::Length() const {
  return static_cast<std::size_t>(XML_GetCurrentByteCount(static_cast<XML_Parser>(parser_)));
}

void StreamReader::Entity(void* self, const char*, int, const char*, int, const char*,
                          const char*, const char*, const char*) {
  static_cast<StreamReader*>(self)->Refuse();
}

void StreamReader::Declaration(void* self, const char*, const char* encoding, int) {
  if (encoding && strcasecmp(encoding, "UTF-8") != 0) static_cast<StreamReader*>(self)->Refuse();
}

void StreamReader::Start(void* self, const char* name, const char** attributes) {
  ++static_cast<StreamReader*>(self)->events_;
  static_cast<StreamReader*>(self)->OnStart(LocalName(name), attributes);
}

void StreamReader::End(void* self, const char* name) {
  ++static_cast<StreamReader*>(self)->events_;
  static_cast<StreamReader*>(self)->OnEnd(LocalName(name));
}

void StreamReader::Text(void* self, const char* text, int length) {
  auto* reader = static_cast<StreamReader*>(self);
  if (reader->into_) reader->into_->append(text, static_cast<std::size_t>(length));
}

}  // namespace zet::lists::parts
