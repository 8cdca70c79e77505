#pragma once
// Web requests: GET, form POST, and GET of a picture. A request is an asynchronous operation that a
// routine awaits:
//
//   auto req = WebRequest::Get(ServiceUrl(host, "/update.txt"));
//   co_await req->Send();
//   if (req->succeeded()) Use(req->text());
//
// The transfer runs in the background; its completion is applied on the main thread at the start of a
// frame (before Update), so routines and OnCompleted callbacks see it there. Headless, the frame start
// waits for every request in flight to finish (each is bounded by its time-out), so a request sent
// in one frame has completed by the next one whatever the network's speed, and runs repeat exactly.
//
// Only http and https are fetched, redirects are followed up to redirectLimit, the whole transfer is
// bounded by timeout and the reply body by maxReplyBytes. Replies with a status of 400 or more are
// protocol errors; their body is still kept.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Picture.h"
#include "engine/net/WebForm.h"

namespace engine {

enum class WebResult {
    InProgress,           // not sent yet, or under way
    Success,              // a reply with a status below 400 (and, for a picture, a picture in it)
    ConnectionError,      // no reply: the host is unknown or unreachable, the time-out ran out, aborted
    ProtocolError,        // the reply's status is 400 or more
    DataProcessingError,  // a reply that cannot be used: over the size limit, or not a picture
};
const char* ToString(WebResult r);

class WebRequest : public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
    struct Tag {};

  public:
    enum class Kind { Get, Post, Picture };

    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);
    // A GET whose reply is decoded as a PNG or JPEG picture.
    static std::shared_ptr<WebRequest> GetPicture(std::string url);

    WebRequest(Tag, Kind kind, std::string url, std::string body);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Set before Send. Defaults come from the settings "net.timeout" and "net.maxReplyBytes".
    double timeout = 20;  // seconds for the whole transfer; 0 = no limit
    std::size_t maxReplyBytes = 16u << 20;
    int redirectLimit = 8;
    void SetRequestHeader(std::string name, std::string value);

    // Starts the transfer (once; later calls change nothing) and returns this request, to be awaited.
    // Without a running engine the request fails at once.
    std::shared_ptr<WebRequest> Send();
    // Ends a request under way as a connection error "Request aborted"; its completion runs at once.
    void Abort();
    // Completes the request at once as a connection error without sending anything (a service whose
    // host is not configured).
    void FailWithoutSending(std::string error);

    Kind kind() const { return kind_; }
    const std::string& url() const { return url_; }
    const char* method() const { return kind_ == Kind::Post ? "POST" : "GET"; }
    const std::string& requestBody() const { return body_; }
    bool sent() const { return sent_; }

    WebResult result() const { return result_; }
    bool succeeded() const { return result_ == WebResult::Success; }
    // The final reply's HTTP status, 0 when no reply came.
    long responseCode() const { return status_; }
    // Why the request failed; empty on success.
    const std::string& error() const { return error_; }
    // The reply body (as received, also for protocol errors).
    const std::string& text() const { return reply_; }
    std::span<const std::uint8_t> data() const {
        return {reinterpret_cast<const std::uint8_t*>(reply_.data()), reply_.size()};
    }
    // The decoded picture of a successful picture request, else null.
    const Picture* picture() const { return picture_.empty() ? nullptr : &picture_; }
    // Takes the decoded picture out of the request.
    Picture TakePicture() { return std::exchange(picture_, Picture{}); }
    // A header of the final reply by name (case-insensitive); empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    // The address the reply came from, after redirects.
    const std::string& finalUrl() const { return finalUrl_; }

    // --- used by the transfer system ---
    struct Transfer;
    Transfer* transfer() const { return transfer_.get(); }
    void Finish(int curlCode);
    void UpdateProgress();

  private:
    void CompleteWith(WebResult result, std::string error);

    Kind kind_;
    std::string url_;
    std::string body_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    bool sent_ = false;

    WebResult result_ = WebResult::InProgress;
    long status_ = 0;
    std::string error_;
    std::string reply_;
    std::string finalUrl_;
    Picture picture_;
    std::vector<std::pair<std::string, std::string>> replyHeaders_;
    std::unique_ptr<Transfer> transfer_;
};

}  // namespace engine
