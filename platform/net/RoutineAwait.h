#pragma once

#include "platform/engine/Routine.h"
#include "platform/net/HttpClient.h"

namespace net {

// `co_await request;` inside an engine routine: resumes in the first routine step after the
// exchange has ended (it ends inside the frame's network step, so at the earliest next frame).
// The request must outlive the wait; keep it in the routine's frame.
inline engine::WaitUntil operator co_await(const HttpRequest& request) {
    return engine::WaitUntil([&request] { return request.IsDone(); });
}

}  // namespace net
