#pragma once
// A list of handlers called in the order they were added.
//  - Adding the same handler twice calls it twice; Remove takes the last matching one.
//  - Invoke calls the handlers present when it began (adding or removing inside a handler
//    affects the next call).
//  - A handler that throws ends that call of the event (later handlers are not called);
//    the error is logged.
//
// Handlers compare equal when they are the same free function, or the same object and member
// function; a lambda or other callable is matched only by the id Add returned.
//
//   engine::Event<double> TimeUpdate;
//   TimeUpdate.Add(this, &SunSystemManager::OnTime);  TimeUpdate.Remove(this, &SunSystemManager::OnTime);
//   auto id = TimeUpdate.Add([](double t) { ... });   TimeUpdate.Remove(id);
//   TimeUpdate.Invoke(now);

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
void LogEventHandlerError(std::string_view what);
}

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using HandlerId = uint64_t;

    template <class F>
    HandlerId Add(F&& f) requires(!std::is_convertible_v<F, void (*)(Args...)> &&
                                  std::is_invocable_v<F&, Args...>) {
        return Push(Key{}, Handler(std::forward<F>(f)));
    }
    HandlerId Add(void (*fn)(Args...)) { return Push(KeyOf(fn), Handler(fn)); }
    template <class T>
    HandlerId Add(T* obj, void (T::*method)(Args...)) {
        return Push(KeyOf(obj, method), [obj, method](Args... a) { (obj->*method)(a...); });
    }

    bool Remove(HandlerId id) {
        return RemoveLast([&](const Entry& e) { return e.id == id; });
    }
    bool Remove(void (*fn)(Args...)) {
        Key k = KeyOf(fn);
        return RemoveLast([&](const Entry& e) { return e.key == k; });
    }
    template <class T>
    bool Remove(T* obj, void (T::*method)(Args...)) {
        Key k = KeyOf(obj, method);
        return RemoveLast([&](const Entry& e) { return e.key == k; });
    }
    void Clear() { entries_ = std::make_shared<List>(); }

    int Count() const { return static_cast<int>(entries_->size()); }
    bool Empty() const { return entries_->empty(); }

    // Returns false when a handler threw.
    bool Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = entries_;  // the handlers as the call began
        try {
            for (const Entry& e : *snapshot) e.fn(args...);
        } catch (const std::exception& ex) {
            detail::LogEventHandlerError(ex.what());
            return false;
        } catch (...) {
            detail::LogEventHandlerError("unknown exception");
            return false;
        }
        return true;
    }
    bool operator()(Args... args) const { return Invoke(args...); }

private:
    struct Key {
        std::array<unsigned char, 8 + 2 * sizeof(void*)> bytes{};
        bool set = false;
        bool operator==(const Key& o) const { return set && o.set && bytes == o.bytes; }
    };
    struct Entry {
        HandlerId id;
        Key key;
        Handler fn;
    };
    using List = std::vector<Entry>;

    static Key KeyOf(void (*fn)(Args...)) {
        Key k;
        k.set = true;
        std::memcpy(k.bytes.data(), &fn, sizeof fn);
        return k;
    }
    template <class T>
    static Key KeyOf(T* obj, void (T::*method)(Args...)) {
        static_assert(sizeof obj + sizeof method <= sizeof(Key::bytes));
        Key k;
        k.set = true;
        std::memcpy(k.bytes.data(), &obj, sizeof obj);
        std::memcpy(k.bytes.data() + sizeof obj, &method, sizeof method);
        return k;
    }
    HandlerId Push(Key k, Handler h) {
        Own();
        entries_->push_back(Entry{++lastId_, k, std::move(h)});
        return lastId_;
    }
    // Copy on write: a running Invoke (or a copy of this event) keeps the list it holds.
    void Own() {
        if (entries_.use_count() > 1) entries_ = std::make_shared<List>(*entries_);
    }
    template <class Pred>
    bool RemoveLast(Pred pred) {
        for (size_t i = entries_->size(); i-- > 0;) {
            if (pred((*entries_)[i])) {
                Own();
                entries_->erase(entries_->begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<List> entries_ = std::make_shared<List>();
    HandlerId lastId_ = 0;
};

}  // namespace engine
