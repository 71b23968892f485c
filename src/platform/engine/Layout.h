#pragma once
// Layout components for interface objects: a vertical list that stacks the children of a
// content object, a viewport that scrolls such a content object with a scroll bar, and a scaler
// that gives a screen a fixed height in layout units whatever the screen's pixel size.
//
// A scrolling list is three objects deep: viewport (ScrollViewport) > content (VerticalList) >
// rows. The content's top edge is measured from the viewport's horizontal centre line: its
// anchored y is V/2 (V the viewport's height) when the list shows its top, V/2 + C - V (C the
// content's height) when it shows its bottom. A row's anchored y places its vertical centre
// below the content's top edge (negative), with its pivot at the centre.

#include <string_view>

#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Widgets.h"

namespace brisklet {

class Engine;

bool containsScreenPoint(const ScreenObject& object, Vec2 screen);  // inside its rectangle

// Follows the first touch that goes down inside an area's rectangle. Each frame it says how far
// the touch moved, in the area's own units; after the touch lifts it glides on at the speed of
// the last moves and slows to a stop, so a flick carries a list on a little.
class TouchDrag {
public:
    Vec2 step(const Engine& engine, const ScreenObject& area);  // this frame's movement
    void stop() { m_velocity = {}; }                            // ends a glide
    bool held() const { return m_held; }

private:
    bool m_held = false;
    Vec2 m_velocity;  // area units per second
};

// On a content object: places its shown children one below the other in child order (which is
// creation order for appended rows), each stretched to the content's width with its own height
// kept, and sets the content's height to fit them. Lays out in the late-frame hook, so rows
// made during a frame are in place before it is drawn.
class VerticalList : public ComponentOf<VerticalList> {
public:
    static constexpr std::string_view kTypeName = "VerticalList";

    float spacing = 0;        // between rows
    float paddingTop = 0;     // above the first row
    float paddingBottom = 0;  // below the last row

    void onCreate() override { layout(); }
    void onLateFrame() override { layout(); }
    void layout();  // places the rows now
    void fields(Fields& f) override;
};

// On a viewport object: the visible window onto `content`. The scroll bar's value is 1 at the
// top of the content and 0 at its bottom; moving the bar moves the content, and a content moved
// by code moves the bar (without firing its binding) in the late-frame hook.
class ScrollViewport : public ComponentOf<ScrollViewport> {
public:
    static constexpr std::string_view kTypeName = "ScrollViewport";

    Ref<ScreenObject> content;
    Ref<Scrollbar> scrollbar;

    void onCreate() override;       // anchors the content to the centre line and shows its top
    void onFrame() override;        // a drag over the viewport moves the content with it
    void onLateFrame() override;    // the bar follows the content
    void scrollTo(Scrollbar& bar);  // bound to the scroll bar: the content follows the bar
    float scrollRange() const;      // C - V when the content is taller than the viewport, else 0
    void scrollBy(Vec2 drag);       // as a drag of that many viewport units would, kept to the ends
    void fields(Fields& f) override;

private:
    TouchDrag m_drag;
};

// On an area over scrolled content that scroll bars move (the map): a drag over the area moves
// the bars so that the content follows the finger; `travel` is how far the content moves, in
// the area's units, from one end of a bar to the other.
class DragScroll : public ComponentOf<DragScroll> {
public:
    static constexpr std::string_view kTypeName = "DragScroll";

    Ref<Scrollbar> horizontal;
    Ref<Scrollbar> vertical;
    Vec2 travel;

    void onFrame() override { scrollBy(m_drag.step(engine(), object())); }
    void scrollBy(Vec2 drag);
    void fields(Fields& f) override;

private:
    TouchDrag m_drag;
};

// On an object inside a full-screen parent: scales the object so that the parent's height holds
// `referenceHeight` layout units and the object fills the parent, so a screen laid out in those
// units fits any screen, upright or turned. A top inset leaves a strip of the parent free above
// the object, for a header's buttons.
class ReferenceHeightScaler : public ComponentOf<ReferenceHeightScaler> {
public:
    static constexpr std::string_view kTypeName = "ReferenceHeightScaler";

    float referenceHeight = 1280;
    float topInset = 0;  // in the parent's units

    void onCreate() override { fit(); }
    void onFrame() override { fit(); }  // the screen turns at the start of a frame
    void fit();
    void fields(Fields& f) override;
};

}  // namespace brisklet
