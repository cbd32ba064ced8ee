#pragma once

namespace woning::ui {

// The screen the window's layout is worked out for. The window asks the platform's (Qt's primary
// screen) unless it is given another; a test or a picture tool fixes a screen of its own.
class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    // Width of the primary screen in pixels; 0 when there is no screen.
    virtual int primaryScreenWidth() const = 0;
};

class QtScreenMetrics final : public ScreenMetrics {
public:
    int primaryScreenWidth() const override;
};

// A screen of a fixed width.
class FixedScreenMetrics final : public ScreenMetrics {
public:
    explicit FixedScreenMetrics(int width) : width_(width) {}
    int primaryScreenWidth() const override { return width_; }

private:
    int width_;
};

// The screen factor of the layout: the screen width div 640 (0 below 640 pixels, 1 up to 1279,
// 2 up to 1919, 3 up to 2559, ...).
int screenFactor(const ScreenMetrics& screen);

}  // namespace woning::ui
