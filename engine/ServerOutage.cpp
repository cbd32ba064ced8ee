#include "engine/ServerOutage.h"

namespace woning::engine {

ServerOutage& ServerOutage::instance() {
    static ServerOutage outage;
    return outage;
}

void ServerOutage::failed(const std::string& text) {
    // The steps after the shown message repeat its cause; the first cause is the one shown.
    if (!shown_) text_ = text;
}

void ServerOutage::answered() {
    text_.clear();
    shown_ = false;
}

void ServerOutage::shown() { shown_ = !text_.empty(); }

void ServerOutage::forget() { answered(); }

}  // namespace woning::engine
