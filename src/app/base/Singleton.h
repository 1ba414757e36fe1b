#pragma once

// One lazily created instance of a plain class, living until the app ends.
// A function-local static gives the "create once under a lock, then no lock" behaviour.
template <typename T>
class Singleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};
