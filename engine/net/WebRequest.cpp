/*
 * Carries an HTTP exchange from its parameters to one recorded outcome, with a libcurl easy handle
 * per request and a multi handle shared by the engine's requests. Send prepares the easy handle
 * and gives it to the transfer system, which keeps the request alive while in flight. At frame
 * start the system moves data along, takes finished handles out of the multi handle and then calls
 * Finish, which copies the results out and sorts the outcome. Early failures and aborts go
 * straight to CompleteWith. An easy handle must leave the multi handle before its Transfer is
 * destroyed.
 */
#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/core/Settings.h"

namespace engine {

// Holds what libcurl points at during a transfer: it keeps the addresses of errbuf, of the header
// list and of this struct, so the object must not move or die while the handle is in use.
struct WebRequest::Transfer {
    WebRequestSystem* system = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::size_t limit = 0;
    bool tooLarge = false;
    std::string body;
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> replyHeaders;

    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for most negative arguments, and a plain char can be negative for bytes
    // of 128 and up, hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Called for each piece of body that arrives. With a limit of 100 and 90 bytes held, a piece of 10
// is still accepted and one of 11 is refused whole.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<WebRequest::Transfer*>(user);
    std::size_t n = size * count;
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// Receives one header line per call, not zero-terminated and with its line end still on. The blank
// line that closes a header block has no colon and is ignored.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<WebRequest::Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line = TrimView(std::string_view(data, n));
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or a 100 Continue): forget the previous one's headers.
        t->statusLine = std::string(line);
        t->replyHeaders.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Only the first colon splits, so "Date: 10:20" is stored as "date" and "10:20".
        // GetResponseHeader relies on the names being in lower case.
        t->replyHeaders.emplace_back(Lower(TrimView(line.substr(0, colon))),
                                     std::string(TrimView(line.substr(colon + 1))));
    }
    return n;
}

// Joins a fixed phrase, or libcurl's own wording for other codes, with the text left in the error
// buffer, as in "Request timeout: Connection timed out". An empty buffer adds nothing.
std::string Describe(CURLcode code, const char* detail) {
    std::string base;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            base = "Request timeout";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            base = "Cannot resolve destination host";
            break;
        case CURLE_COULDNT_CONNECT:
            base = "Cannot connect to destination host";
            break;
        case CURLE_TOO_MANY_REDIRECTS:
            base = "Redirect limit exceeded";
            break;
        case CURLE_GOT_NOTHING:
            base = "Received no data in response";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            base = "Unsupported protocol";
            break;
        case CURLE_URL_MALFORMAT:
            base = "Malformed URL";
            break;
        case CURLE_WEIRD_SERVER_REPLY:
            base = "Malformed reply";
            break;
        default:
            base = curl_easy_strerror(code);
            break;
    }
    if (detail && *detail) base += ": " + std::string(TrimView(detail));
    return base;
}

// Both Send and the transfer system's constructor call this before using libcurl; call_once lets
// the first call do the work, even when threads race.
void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

const char* ToString(WebResult r) {
    switch (r) {
        case WebResult::InProgress:
            return "InProgress";
        case WebResult::Success:
            return "Success";
        case WebResult::ConnectionError:
            return "ConnectionError";
        case WebResult::ProtocolError:
            return "ProtocolError";
        case WebResult::DataProcessingError:
            return "DataProcessingError";
    }
    return "?";
}

// ---------------------------------------------------------------- the request

WebRequest::WebRequest(Tag, Kind kind, std::string url, std::string body)
    : kind_(kind), url_(std::move(url)), body_(std::move(body)) {
    // The member defaults from the header are already in place here and serve as fallbacks. A byte
    // limit of 0 or less is ignored, so the 16 MiB default stays.
    timeout = Settings::GetFloat("net.timeout", timeout);
    long long limit = Settings::GetInt("net.maxReplyBytes", (long long)maxReplyBytes);
    if (limit > 0) maxReplyBytes = std::size_t(limit);
}

WebRequest::~WebRequest() = default;

// Requests have to be owned by a shared_ptr, as the factories here arrange, because Send and Abort
// call shared_from_this.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Tag{}, Kind::Get, std::move(url), std::string());
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    return std::make_shared<WebRequest>(Tag{}, Kind::Post, std::move(url), form.Encode());
}

std::shared_ptr<WebRequest> WebRequest::GetPicture(std::string url) {
    return std::make_shared<WebRequest>(Tag{}, Kind::Picture, std::move(url), std::string());
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    std::string key = Lower(name);
    // Searching from the back makes the last of several equal names win.
    for (auto it = replyHeaders_.rbegin(); it != replyHeaders_.rend(); ++it)
        if (it->first == key) return it->second;
    return {};
}

std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = shared_from_this();
    if (sent_ || isDone()) return self;
    sent_ = true;
    if (!Engine::TryCurrent()) {
        CompleteWith(WebResult::ConnectionError, "no engine is running");
        return self;
    }
    for (auto& [name, value] : requestHeaders_) {
        // A line break would end the header early and a colon in the name would shift the split
        // between name and value, so either one fails the request before a handle exists.
        bool bad = name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
                   value.find_first_of("\r\n") != std::string::npos;
        if (bad) {
            CompleteWith(WebResult::ConnectionError, "Malformed request header \"" + name + "\"");
            return self;
        }
    }
    EnsureCurl();
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy) {
        CompleteWith(WebResult::ConnectionError, "cannot start a transfer");
        return self;
    }
    t->limit = maxReplyBytes;
    CURL* h = t->easy;
    curl_easy_setopt(h, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With a limit of 0 a redirect is not followed: a 302 itself becomes the final reply and,
    // being below 400, is no protocol error. The clamp on the next line keeps out negative values,
    // which libcurl reads as no limit.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, redirectLimit > 0 ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, long(std::max(0, redirectLimit)));
    // Rounded up to whole milliseconds, since 0 means no limit to libcurl: 0.0004 s gives 0.4,
    // then 1. A time-out of 0 or less leaves the option unset.
    if (timeout > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max(1.0, std::ceil(timeout * 1000.0))));
    // Stops a reply whose announced length is already too big; OnBody covers replies that announce
    // none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxReplyBytes));
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    std::string agent = "Rutmark/" + Application::version();
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(h, CURLOPT_PRIVATE, static_cast<void*>(this));
    if (kind_ == Kind::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which otherwise measures the body as a
        // zero-terminated string.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body_.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body_.c_str());
        t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
    }
    for (auto& [name, value] : requestHeaders_)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    if (t->headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, t->headers);

    WebRequestSystem& system = WebRequestSystem::Current();
    t->system = &system;
    // The request must own the transfer before Start runs, because Start reaches the easy handle
    // through request->transfer().
    transfer_ = std::move(t);
    std::string why;
    if (!system.Start(self, &why)) {
        transfer_.reset();
        CompleteWith(WebResult::ConnectionError, "cannot start a transfer: " + why);
    }
    return self;
}

void WebRequest::Abort() {
    if (isDone()) return;
    auto self = shared_from_this();  // the transfer list may hold the last reference
    sent_ = true;
    // Stop takes the easy handle out of the multi handle before the reset below frees it. The
    // system pointer is null when the system is shutting down and has removed the handle itself.
    if (transfer_ && transfer_->system) transfer_->system->Stop(*this);
    transfer_.reset();
    reply_.clear();
    CompleteWith(WebResult::ConnectionError, "Request aborted");
}

void WebRequest::FailWithoutSending(std::string error) {
    if (isDone() || transfer_) return;
    sent_ = true;
    CompleteWith(WebResult::ConnectionError, std::move(error));
}

void WebRequest::UpdateProgress() {
    if (!transfer_ || !transfer_->easy) return;
    curl_off_t got = 0, total = -1;
    curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_DOWNLOAD_T, &got);
    // The total stays -1 while the size is unknown, and progress is then left as it was. Otherwise
    // 300 of 400 bytes gives 0.75, and 400 of 400 is held at 0.99 until the request completes.
    curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (total > 0) SetProgress(std::min(0.99f, float(double(got) / double(total))));
}

void WebRequest::Finish(int curlCode) {
    // A callback that ran earlier in the same frame may have aborted this request after it was
    // collected, and its transfer is then gone.
    if (isDone() || !transfer_) return;
    auto code = static_cast<CURLcode>(curlCode);
    Transfer& t = *transfer_;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    status_ = status;
    char* effective = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        finalUrl_ = effective;
    replyHeaders_ = std::move(t.replyHeaders);
    std::string statusLine = std::move(t.statusLine);
    std::string detail = t.errbuf;
    bool tooLarge = t.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    // A transfer cut short leaves the reply empty, while a complete one is kept even when its
    // status is an error.
    if (code == CURLE_OK) reply_ = std::move(t.body);
    transfer_.reset();

    // Tested first because a refusal by OnBody arrives as a write error, which the next branch
    // would report as a connection error.
    if (tooLarge) {
        CompleteWith(WebResult::DataProcessingError,
                     "Reply larger than the limit of " + std::to_string(maxReplyBytes) + " bytes");
    } else if (code != CURLE_OK) {
        CompleteWith(WebResult::ConnectionError, Describe(code, detail.c_str()));
    } else if (status >= 400) {
        CompleteWith(WebResult::ProtocolError,
                     statusLine.empty() ? "HTTP " + std::to_string(status) : statusLine);
    } else if (kind_ == Kind::Picture) {
        std::string why;
        if (DecodePicture(data(), picture_, &why))
            CompleteWith(WebResult::Success, {});
        else
            CompleteWith(WebResult::DataProcessingError, "Reply is no picture: " + why);
    } else {
        CompleteWith(WebResult::Success, {});
    }
}

// Result and error are stored before Complete, so that whoever it wakes finds them set.
void WebRequest::CompleteWith(WebResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
    Complete();
}

// ---------------------------------------------------------------- the transfers of one engine

WebRequestSystem::WebRequestSystem() {
    EnsureCurl();
    multi_ = curl_multi_init();
    wait_ = Engine::Current().headless();
}

WebRequestSystem::~WebRequestSystem() {
    // The list is moved out and each system pointer cleared, so Abort does not call back into Stop
    // while the loop runs. The handles leave before the multi handle is cleaned up.
    auto list = std::move(active_);
    active_.clear();
    for (auto& r : list) {
        if (auto* t = r->transfer()) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
            t->system = nullptr;
        }
        r->Abort();
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

bool WebRequestSystem::Start(const std::shared_ptr<WebRequest>& request, std::string* error) {
    auto* t = request->transfer();
    if (!multi_ || !t) {
        if (error) *error = "no transfer engine";
        return false;
    }
    CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(multi_), t->easy);
    if (rc != CURLM_OK) {
        if (error) *error = curl_multi_strerror(rc);
        return false;
    }
    active_.push_back(request);
    return true;
}

void WebRequestSystem::Stop(WebRequest& request) {
    auto it = std::find_if(active_.begin(), active_.end(), [&](auto& r) { return r.get() == &request; });
    // Not found can mean that Collect has already taken the request out, along with its handle.
    if (it == active_.end()) return;
    if (auto* t = request.transfer()) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    active_.erase(it);
}

void WebRequestSystem::Collect(std::vector<std::pair<std::shared_ptr<WebRequest>, int>>& done) {
    auto* multi = static_cast<CURLM*>(multi_);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // Copied out first, because the message is no longer valid once its handle is removed.
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](auto& r) { return r->transfer() && r->transfer()->easy == easy; });
        curl_multi_remove_handle(multi, easy);
        if (it == active_.end()) continue;
        // Completion is put off to the end of Drive, so callbacks cannot change active_ while it
        // is being searched here.
        done.emplace_back(*it, int(code));
        active_.erase(it);
    }
}

// Runs one round of transfers, or with block set repeats until no request is in flight. The poll
// returns on network activity or after at most 100 ms.
void WebRequestSystem::Drive(bool block) {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::pair<std::shared_ptr<WebRequest>, int>> done;
    int running = 0;
    curl_multi_perform(multi, &running);
    Collect(done);
    while (block && !active_.empty()) {
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        curl_multi_perform(multi, &running);
        Collect(done);
    }
    for (auto& r : active_) r->UpdateProgress();
    // Completion callbacks may send new requests; those go out now and finish at a later frame.
    for (auto& [request, code] : done) {
        // An exception from one request's callbacks is logged here so that the remaining finished
        // requests still complete.
        try {
            request->Finish(code);
        } catch (const std::exception& e) {
            Debug::LogException("web request " + request->url() + ": completion handler failed: " + e.what());
        } catch (...) {
            Debug::LogException("web request " + request->url() + ": completion handler failed");
        }
    }
}

void WebRequestSystem::BeginFrame() {
    if (active_.empty() || !multi_) return;
    Drive(wait_);
}

}  // namespace engine
