/*
 * Turns SDL events into per-frame input state that the rest of the app polls. Each frame
 * BeginFrame must run first, to clear the last frame's edges and apply delayed releases;
 * ProcessEvent then takes the frame's events, and the getters read the result. Mouse and fingers
 * share one pointer list, from which touches() builds its answer on demand. A press and release
 * within one frame are spread over two, so that a poller sees both. Everything lives in a single
 * unguarded static state, so these calls belong on one thread.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace engine {
namespace {

// One finger, or the left mouse button while it is down. Positions are drawable pixels with y up;
// prev is the place at the start of the frame, and start is where the pointer went down.
struct Pointer {
    int id = 0;
    bool fromMouse = false;
    SDL_FingerID finger = 0;
    glm::vec2 pos{0.0f}, prev{0.0f}, start{0.0f};
    bool began = true;
    bool ended = false;       // Ended this frame; removed at the next BeginFrame
    bool pendingEnd = false;  // released in the frame it began: ends next frame
};

struct State {
    std::vector<Pointer> pointers;
    // A cache built from pointers; code that changes a pointer must set touchesDirty, or touches()
    // returns the old list.
    std::vector<Touch> touches;
    bool touchesDirty = true;
    float deltaTime = 0.0f;

    glm::vec2 mouse{0.0f}, mousePrev{0.0f};
    // Indexed as ButtonIndex says: 0 left, 1 right, 2 middle. held lasts while the button is down,
    // down and up last one frame, and pendingUp carries a release over to the next BeginFrame.
    bool held[3] = {}, down[3] = {}, up[3] = {}, pendingUp[3] = {};
    glm::vec2 scroll{0.0f};

    std::set<std::int32_t> keysHeld, keysDown, keysUp, keysPendingUp;
    // Unlike keysDown, this keeps the order of presses and includes auto-repeats.
    std::vector<KeyCode> pressed;
    std::string text;

    float pointsToPixelsX = 1.0f, pointsToPixelsY = 1.0f;
    int drawableHeight = 960, drawableWidth = 540;
};

State& S() {
    static State s;
    return s;
}

// Scales window points to drawable pixels and flips y. With a 270x480 window and a 540x960
// drawable, the point (100, 30) becomes (200, 960 - 60) = (200, 900).
glm::vec2 FromWindow(float x, float y) {
    const State& s = S();
    return {x * s.pointsToPixelsX, static_cast<float>(s.drawableHeight) - y * s.pointsToPixelsY};
}

// Where a real mouse button went down or up. Under X11, after the pointer crossed a foreign child
// window of the app's window (the desktop's web view), SDL keeps the last place it saw and
// reports that with the button; the window system is asked for the place instead.
glm::vec2 ButtonPlace(const SDL_MouseButtonEvent& b) {
    // Asked once, at the first button event, and kept from then on.
    static const bool x11 = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::string_view(driver) == "x11";
    }();
    // Mouse events that SDL makes from touches keep the event's own place, as does a button whose
    // window is not found.
    SDL_Window* w = x11 && b.which != SDL_TOUCH_MOUSEID ? SDL_GetWindowFromID(b.windowID) : nullptr;
    if (!w) return FromWindow(static_cast<float>(b.x), static_cast<float>(b.y));
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &wx, &wy);
    return FromWindow(static_cast<float>(gx - wx), static_cast<float>(gy - wy));
}

// Touch coordinates are fractions of the window, y down.
glm::vec2 FromFinger(const SDL_TouchFingerEvent& f) {
    // With a 540x960 drawable, the fractions (0.25, 0.25) become (135, 720).
    const State& s = S();
    return {f.x * s.drawableWidth, (1.0f - f.y) * s.drawableHeight};
}

// A phone's back key arrives as Escape.
std::int32_t KeyOf(const SDL_KeyboardEvent& k) {
    const std::int32_t key = k.keysym.sym;
    return key == SDLK_AC_BACK ? static_cast<std::int32_t>(KeyCode::Escape) : key;
}

// Gives the lowest id not in use: with 0 and 2 taken, the answer is 1. An ended pointer keeps its
// id until BeginFrame removes it.
int FreeId() {
    for (int id = 0;; ++id) {
        const auto& ps = S().pointers;
        if (std::none_of(ps.begin(), ps.end(), [&](const Pointer& p) { return p.id == id; })) return id;
    }
}

// A pointer that began in this frame only gets marked here; BeginFrame ends it, so Began and Ended
// are reported in separate frames. A second release changes nothing.
void Release(Pointer& p) {
    if (p.ended || p.pendingEnd) return;
    if (p.began)
        p.pendingEnd = true;
    else
        p.ended = true;
    S().touchesDirty = true;
}

void Begin(bool fromMouse, SDL_FingerID finger, glm::vec2 pos) {
    Pointer p;
    p.id = FreeId();
    p.fromMouse = fromMouse;
    p.finger = finger;
    p.pos = p.prev = p.start = pos;
    S().pointers.push_back(p);
    S().touchesDirty = true;
}

// Ended pointers are passed over, so a new press can begin while the old one is still listed as
// Ended.
Pointer* MousePointer() {
    for (auto& p : S().pointers)
        if (p.fromMouse && !p.ended) return &p;
    return nullptr;
}

Pointer* FingerPointer(SDL_FingerID f) {
    for (auto& p : S().pointers)
        if (!p.fromMouse && p.finger == f && !p.ended) return &p;
    return nullptr;
}

int ButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// A repeat adds to the typed keys only; it is not a new press for GetKeyDown.
void KeyDown(std::int32_t key, bool repeat) {
    State& s = S();
    s.pressed.push_back(static_cast<KeyCode>(key));
    if (repeat) return;
    s.keysHeld.insert(key);
    s.keysDown.insert(key);
}

// A key pressed in this same frame stays held until the next BeginFrame, so that GetKey sees even
// a quick tap.
void KeyUp(std::int32_t key) {
    State& s = S();
    if (s.keysDown.count(key)) {
        s.keysPendingUp.insert(key);
        return;
    }
    s.keysHeld.erase(key);
    s.keysUp.insert(key);
}

}  // namespace

void Input::SetWindowMetrics(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    State& s = S();
    // A window size of zero gives a scale of 1 instead of a division by zero.
    s.pointsToPixelsX = windowWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    s.pointsToPixelsY = windowHeight > 0 ? static_cast<float>(drawableHeight) / windowHeight : 1.0f;
    s.drawableWidth = drawableWidth;
    s.drawableHeight = drawableHeight;
}

void Input::Reset() {
    State& s = S();
    // The metrics survive the reset, since they describe the window and not the input; without
    // them positions would be scaled to the defaults.
    const float px = s.pointsToPixelsX, py = s.pointsToPixelsY;
    const int dw = s.drawableWidth, dh = s.drawableHeight;
    s = State();
    s.pointsToPixelsX = px;
    s.pointsToPixelsY = py;
    s.drawableWidth = dw;
    s.drawableHeight = dh;
}

void Input::BeginFrame(float deltaTime) {
    State& s = S();
    s.deltaTime = deltaTime;
    auto& ps = s.pointers;
    // Removal comes before the delayed ends are applied. The other way round, a pointer ended
    // below would vanish before its Ended phase could be read.
    ps.erase(std::remove_if(ps.begin(), ps.end(), [](const Pointer& p) { return p.ended; }), ps.end());
    for (auto& p : ps) {
        if (p.pendingEnd) {
            p.pendingEnd = false;
            p.ended = true;
        }
        p.began = false;
        // Fixed once per frame, so several motions in one frame add up to a single delta.
        p.prev = p.pos;
    }
    for (int b = 0; b < 3; ++b) {
        s.down[b] = false;
        s.up[b] = false;
        // held drops in the same step in which up is raised.
        if (s.pendingUp[b]) {
            s.pendingUp[b] = false;
            s.held[b] = false;
            s.up[b] = true;
        }
    }
    s.mousePrev = s.mouse;
    s.keysDown.clear();
    s.keysUp.clear();
    // These releases count as this frame's, so they are added after keysUp has been cleared.
    for (std::int32_t k : s.keysPendingUp) {
        s.keysHeld.erase(k);
        s.keysUp.insert(k);
    }
    s.keysPendingUp.clear();
    s.pressed.clear();
    s.text.clear();
    s.scroll = glm::vec2(0.0f);
    s.touchesDirty = true;
}

void Input::ProcessEvent(const SDL_Event& e) {
    State& s = S();
    switch (e.type) {
        case SDL_MOUSEMOTION: {
            s.mouse = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // A finger has its own pointer already; moving the mouse pointer for SDL's synthetic
            // mouse event too would count the touch twice.
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                if (Pointer* p = MousePointer()) {
                    p->pos = s.mouse;
                    s.touchesDirty = true;
                }
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            s.mouse = ButtonPlace(e.button);
            const int b = ButtonIndex(e.button.button);
            if (b < 0) break;
            s.held[b] = true;
            s.down[b] = true;
            // A new press cancels a release still waiting from this frame, so the button stays
            // held.
            s.pendingUp[b] = false;
            if (b == 0 && e.button.which != SDL_TOUCH_MOUSEID && !MousePointer()) Begin(true, 0, s.mouse);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            s.mouse = ButtonPlace(e.button);
            const int b = ButtonIndex(e.button.button);
            if (b < 0) break;
            if (s.down[b]) {
                s.pendingUp[b] = true;
            } else {
                s.held[b] = false;
                s.up[b] = true;
            }
            if (b == 0 && e.button.which != SDL_TOUCH_MOUSEID)
                if (Pointer* p = MousePointer()) {
                    // The place is set before the release, so the final touch reports where the
                    // button went up.
                    p->pos = s.mouse;
                    Release(*p);
                }
            break;
        }
        case SDL_MOUSEWHEEL: {
            glm::vec2 d(e.wheel.preciseX, e.wheel.preciseY);
            // SDL flags a flipped wheel but leaves the values as they are, so the sign is turned
            // back here.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) d = -d;
            s.scroll += d;
            break;
        }
        case SDL_FINGERDOWN: {
            // A second down for a finger that is already tracked is ignored.
            if (!FingerPointer(e.tfinger.fingerId)) Begin(false, e.tfinger.fingerId, FromFinger(e.tfinger));
            break;
        }
        case SDL_FINGERMOTION: {
            if (Pointer* p = FingerPointer(e.tfinger.fingerId)) {
                p->pos = FromFinger(e.tfinger);
                s.touchesDirty = true;
            }
            break;
        }
        case SDL_FINGERUP: {
            if (Pointer* p = FingerPointer(e.tfinger.fingerId)) {
                p->pos = FromFinger(e.tfinger);
                Release(*p);
            }
            break;
        }
        case SDL_KEYDOWN: {
            KeyDown(KeyOf(e.key), e.key.repeat != 0);
            break;
        }
        case SDL_KEYUP: {
            KeyUp(KeyOf(e.key));
            break;
        }
        case SDL_TEXTINPUT:
            // Several text events in one frame are joined in order.
            s.text += e.text.text;
            break;
        default:
            break;
    }
}

const std::vector<Touch>& Input::touches() {
    State& s = S();
    if (!s.touchesDirty) return s.touches;
    s.touches.clear();
    std::vector<const Pointer*> ordered;
    for (const auto& p : s.pointers) ordered.push_back(&p);
    // The list is in order of pressing, which can differ from id order: if 0 is lifted while 1
    // stays, the next finger gets 0 but stands last.
    std::sort(ordered.begin(), ordered.end(),
              [](const Pointer* a, const Pointer* b) { return a->id < b->id; });
    for (const Pointer* p : ordered) {
        Touch t;
        t.fingerId = p->id;
        t.position = p->pos;
        t.rawPosition = p->start;
        t.deltaPosition = p->began ? glm::vec2(0.0f) : p->pos - p->prev;
        t.deltaTime = s.deltaTime;
        // Ended is tested before movement, so a pointer that moves and lifts in one frame reports
        // Ended, with its last delta.
        if (p->ended)
            t.phase = TouchPhase::Ended;
        else if (p->began)
            t.phase = TouchPhase::Began;
        else if (p->pos != p->prev)
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        s.touches.push_back(t);
    }
    s.touchesDirty = false;
    return s.touches;
}

int Input::touchCount() {
    return static_cast<int>(touches().size());
}

Touch Input::GetTouch(int index) {
    const auto& t = touches();
    // An index out of range gives a default Touch, not an error.
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<size_t>(index)];
}

glm::vec3 Input::mousePosition() {
    return glm::vec3(S().mouse, 0.0f);
}

bool Input::GetMouseButton(int b) {
    return b >= 0 && b < 3 && S().held[b];
}
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && S().down[b];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && S().up[b];
}
glm::vec2 Input::mouseScrollDelta() {
    return S().scroll;
}

// Mouse axes are the frame's movement in drawable pixels times 0.1, so going from x = 100 to x =
// 130 gives 3. A name not listed here gives 0.
float Input::GetAxis(std::string_view name) {
    const State& s = S();
    if (name == "Mouse ScrollWheel") return s.scroll.y * 0.1f;
    if (name == "Mouse X") return (s.mouse.x - s.mousePrev.x) * 0.1f;
    if (name == "Mouse Y") return (s.mouse.y - s.mousePrev.y) * 0.1f;
    return 0.0f;
}

bool Input::GetKey(KeyCode k) {
    return S().keysHeld.count(static_cast<std::int32_t>(k)) != 0;
}
bool Input::GetKeyDown(KeyCode k) {
    return S().keysDown.count(static_cast<std::int32_t>(k)) != 0;
}
bool Input::GetKeyUp(KeyCode k) {
    return S().keysUp.count(static_cast<std::int32_t>(k)) != 0;
}
bool Input::anyKey() {
    // The three mouse buttons count as keys here and in anyKeyDown.
    return !S().keysHeld.empty() || S().held[0] || S().held[1] || S().held[2];
}
bool Input::anyKeyDown() {
    return !S().keysDown.empty() || S().down[0] || S().down[1] || S().down[2];
}
const std::string& Input::inputString() {
    return S().text;
}
const std::vector<KeyCode>& Input::keysPressedThisFrame() {
    return S().pressed;
}

}  // namespace engine
