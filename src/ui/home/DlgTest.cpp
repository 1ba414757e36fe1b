#include "ui/home/DlgTest.h"

#include "ui/frame/UIFind.h"

void DlgTest::SetClickButtonTips(const std::string& tips) {
    clickButtonTips = tips;
    UIFind::SetText(*this, "Button1", tips);
}
