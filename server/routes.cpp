// The update server's routes.
#include "server/routes.h"

#include <chrono>
#include <vector>

#include "server/lookup_reply.h"
#include "server/operator_log.h"
#include "server/web_text.h"

namespace vorunda::server {

// Maps only the codes the server sends to their reason phrases; any other code falls to "Internal
// Server Error", so a newly used status needs its own case or its status line reads wrongly.
const char* statusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

// plainReply(404, "not found") gives the body "not found\r\n" with the default text/plain content
// type.
RouteReply plainReply(int status, const std::string& reason) {
  RouteReply reply;
  reply.status = status;
  reply.body = reason + "\r\n";
  return reply;
}

RouteReply storeUnavailableReply() {
  RouteReply reply = plainReply(503, "signature store unavailable");
  reply.extraHeaders = "Retry-After: 5\r\n";
  return reply;
}

// Walks the query pair by pair, split at '&', and compares the text before the first '=' with
// `name`; only the first matching pair counts. For "t=a&l=de" and name "l", the first pair fails,
// "t=a&" is dropped and "l=de" yields "de". A matching pair without '=' (as in "t&t=x") returns
// empty at once.
std::string queryParameter(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    // Only the value is percent-decoded, after the match, so the key is compared as raw text.
    if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// One row per resource. The lookup has no handler here: its body is read first, then
// answerLookup() answers it.
const Routes::Route Routes::kRoutes[] = {
    {"version", "/nimora/version/", false, "GET", Body::None, false, &Routes::version},
    {"lookup", "/nimora/lookup/", false, "POST", Body::Required, true, nullptr},
    {"redirect", "/redirect/", false, "GET", Body::None, false, &Routes::redirect},
    // CONFIG's RedirectUrl ends in "/redirect?"; both forms lead to the same table.
    {"redirect", "/redirect", false, "GET", Body::None, false, &Routes::redirect},
    {"pages", "/pages/", true, "GET", Body::None, false, &Routes::page},
    {"encyclopedia", "/en/malware/", false, "GET", Body::None, true, &Routes::encyclopedia},
    {"encyclopedia", "/de/malware/", false, "GET", Body::None, true, &Routes::encyclopedia},
    {"encyclopedia", "/fr/malware/", false, "GET", Body::None, true, &Routes::encyclopedia},
};

// Linear scan in table order where the first fitting row wins, so a prefix row placed above
// another row would take its requests. An exact row needs the whole path equal, which is why
// "/redirect" and "/redirect/" each have a row.
const Routes::Route* Routes::find(std::string_view path) const {
  for (const Route& r : kRoutes)
    if (r.prefix ? path.substr(0, r.path.size()) == r.path : path == r.path) return &r;
  return nullptr;
}

const char* Routes::routeName(std::string_view path) const {
  const Route* r = find(path);
  return r == nullptr ? "other" : r->name;
}

// An unknown path returns the default Match with found false. The method is compared as exact
// text, so "get" does not match "GET".
Routes::Match Routes::match(const RouteRequest& request) const {
  Match m;
  const Route* r = find(request.path);
  if (r == nullptr) return m;
  m.found = true;
  m.allow = r->method;
  m.methodAllowed = request.method == r->method;
  m.body = r->body;
  m.usesStore = r->usesStore;
  return m;
}

// The lookup row has no handler, so a lookup sent here gets a 404; its body goes through
// answerLookup() instead.
RouteReply Routes::answer(const RouteRequest& request) {
  const Route* r = find(request.path);
  if (r == nullptr || r->handler == nullptr) return plainReply(404, "not found");
  return (this->*(r->handler))(request);
}

RouteReply Routes::version(const RouteRequest&) {
  RouteReply reply;
  reply.contentType = "text/plain";
  reply.body = options_.stamp;
  return reply;
}

// A missing t= is a 400 and an unrecognised kind a 404; the l= value passes through pageLanguage()
// before the target is chosen. The target goes raw into the Location header but HTML-escaped into
// the body link.
RouteReply Routes::redirect(const RouteRequest& request) {
  const std::string kind = queryParameter(request.query, "t");
  if (kind.empty()) return plainReply(400, "no link kind (t=)");
  if (!isRedirectKind(kind)) return plainReply(404, "unknown link kind");
  const std::string target = options_.redirects.target(kind, pageLanguage(queryParameter(request.query, "l")));
  RouteReply reply;
  reply.status = 302;
  reply.extraHeaders = "Location: " + target + "\r\n";
  reply.contentType = "text/html; charset=utf-8";
  reply.body = "<!DOCTYPE html>\n<html><body><a href=\"" + htmlEscape(target) + "\">" + htmlEscape(target) +
               "</a></body></html>\n";
  return reply;
}

// "/pages/LANG/KIND" for the languages and link kinds there are pages for.
RouteReply Routes::page(const RouteRequest& request) {
  // Drops the 7 characters of "/pages/". The rest must hold a 5-character language, a slash at
  // index 5 and a kind of at least one character, so the shortest accepted rest is 7 characters.
  const std::string_view rest = request.path.substr(7);
  if (rest.size() < 7 || rest[5] != '/') return plainReply(404, "no such page");
  const std::string lang(rest.substr(0, 5)), kind(rest.substr(6));
  // A language is accepted only when pageLanguage() returns it unchanged; anything it would map
  // elsewhere is a 404.
  if (pageLanguage(lang) != lang || !isRedirectKind(kind)) return plainReply(404, "no such page");
  RouteReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = defaultPageHtml(kind, lang);
  return reply;
}

// "/LL/malware/?NAME": the encyclopedia page of NAME in language LL.
RouteReply Routes::encyclopedia(const RouteRequest& request) {
  // Characters 1 and 2 of the path are the language, e.g. "de" from "/de/malware/".
  const std::string lang(request.path.substr(1, 2));
  // The whole decoded query is the name; there is no key=value form here.
  const std::string name = percentDecode(request.query);
  MalwareInfo info;
  std::string error;
  RouteReply reply;
  reply.contentType = "text/html; charset=utf-8";
  // An empty name skips the store. A store miss leaves `error` empty and falls through to the 404
  // page, while a store failure sets it and becomes a 503.
  if (!name.empty() && store_.findMalware(name, info, error)) {
    reply.body = encyclopediaPageHtml(info, lang);
    return reply;
  }
  if (!error.empty()) {
    if (metrics_) metrics_->countStoreError();
    operatorLog().report("encyclopedia", error);
    return storeUnavailableReply();
  }
  reply.status = 404;
  reply.body = notInEncyclopediaHtml(name, lang);
  return reply;
}

RouteReply Routes::answerLookup(const RouteRequest& request, std::string_view body) {
  // Returns an empty 200 before parsing or calling the store, so only the transport is measured.
  if (options_.transportOnly) return RouteReply{200, "text/plain", "", ""};
  LookupDocument doc;
  const LookupParseResult parsed = parseLookupBody(request.contentType, body, options_.limits, doc);
  // A body that is not multipart is a 415 and one over a limit a 413. Any other parse failure is a
  // 400, each carrying the parser's reason.
  switch (parsed.status) {
    case LookupParseStatus::Ok: break;
    case LookupParseStatus::NotMultipart: return plainReply(415, parsed.reason);
    case LookupParseStatus::TooLarge: return plainReply(413, parsed.reason);
    default: return plainReply(400, parsed.reason);
  }
  std::vector<SectionMatch> matches;
  std::string error;
  // The timing covers only the store call, not parsing or composing the reply.
  const auto started = std::chrono::steady_clock::now();
  if (!store_.lookup(doc.sections, matches, error)) {
    if (metrics_) metrics_->countStoreError();
    operatorLog().report("lookup", error);
    return storeUnavailableReply();
  }
  const std::chrono::duration<double> storeTime = std::chrono::steady_clock::now() - started;
  RouteReply reply;
  // The count returned here is what the statistics record as found.
  const size_t found = composeLookupReply(matches, reply.body);
  if (metrics_) {
    std::vector<std::string> names;
    // Names from all sections are flattened, so a name found in two sections is counted twice.
    for (const SectionMatch& m : matches) names.insert(names.end(), m.names.begin(), m.names.end());
    metrics_->countLookup(doc.sections.size(), names, storeTime.count(), ServerMetrics::Clock::now());
  }
  reply.contentType = "text/plain; charset=windows-1252";
  // A failed statistics record is only logged; the lookup reply is still sent.
  if (options_.recordStatistics && !store_.recordLookup(doc.summary, static_cast<uint32_t>(found), error))
    operatorLog().report("statistics", error);
  return reply;
}

}  // namespace vorunda::server
