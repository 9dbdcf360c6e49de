// Drag and drop's OLE objects in one process: the data object a drag out
// offers (every slot, the copies it hands out, the block read back the way a
// drop target reads it), what the main window's drop target accepts, and the
// drop source's answers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "services/drag_drop/drag_out.h"
#include "services/drag_drop/drop_target.h"
#include "services/drag_drop/hdrop_data_object.h"
#include "tests/support/ole_data.h"

namespace zelkor::drag_drop {
namespace {

const std::vector<std::string> kPaths = {"C:\\a b\\c.txt", "Z:\\\xc3\xa9\\\"q\".txt"};

com_ptr<HDropDataObject> data_object(const std::vector<std::string>& paths = kPaths) {
    return make_com<HDropDataObject>(hdrop_global(paths));
}

std::vector<std::uint8_t> bytes_of(HGLOBAL block) {
    const LockedGlobal locked(block);
    const auto* at = static_cast<const std::uint8_t*>(locked.data());
    return at ? std::vector<std::uint8_t>(at, at + GlobalSize(block)) : std::vector<std::uint8_t>{};
}

TEST(HDropDataObject, TheBlockIsADropFilesListThatDragQueryFileReads) {
    const auto data = data_object();
    const HGLOBAL block = data->block();
    // 20 header bytes, then UTF-16 names each ending in 0 and one more 0.
    const std::size_t units = to_utf16(kPaths[0]).size() + 1 + to_utf16(kPaths[1]).size() + 1 + 1;
    EXPECT_EQ(GlobalSize(block), 20 + 2 * units);
    const std::vector<std::uint8_t> bytes = bytes_of(block);
    ASSERT_GE(bytes.size(), 20u);
    const std::uint32_t header[5] = {20, 0, 0, 0, 1}; // pFiles, pt.x, pt.y, fNC, fWide
    EXPECT_EQ(std::memcmp(bytes.data(), header, sizeof header), 0);
    EXPECT_EQ(peer::hdrop_paths(block), kPaths);

    const auto none = data_object({});
    EXPECT_EQ(GlobalSize(none->block()), 22u);
}

TEST(HDropDataObject, GetDataHandsOutAFreshCopyForEachRequestOfTheOneFormat) {
    const auto data = data_object();
    FORMATETC format = hdrop_format();
    EXPECT_EQ(format.cfFormat, CF_HDROP);
    EXPECT_EQ(format.ptd, nullptr);
    EXPECT_EQ(format.dwAspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(format.lindex, -1);
    EXPECT_EQ(format.tymed, static_cast<DWORD>(TYMED_HGLOBAL));

    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&format, &first), S_OK);
    ASSERT_EQ(data->GetData(&format, &second), S_OK);
    for (const STGMEDIUM* m : {&first, &second}) {
        EXPECT_EQ(m->tymed, static_cast<DWORD>(TYMED_HGLOBAL));
        EXPECT_EQ(m->pUnkForRelease, nullptr);
        EXPECT_NE(m->hGlobal, data->block());
        EXPECT_EQ(GlobalFlags(m->hGlobal) & GMEM_LOCKCOUNT, 0u) << "handed out locked";
        EXPECT_EQ(bytes_of(m->hGlobal), bytes_of(data->block()));
    }
    EXPECT_NE(first.hGlobal, second.hGlobal);
    // A copy is the reader's: it outlives the object and changing it changes
    // nothing the object hands out next.
    {
        const LockedGlobal locked(first.hGlobal);
        static_cast<std::uint8_t*>(locked.data())[20] = 'X';
    }
    STGMEDIUM third{};
    ASSERT_EQ(data->GetData(&format, &third), S_OK);
    EXPECT_EQ(peer::hdrop_paths(third.hGlobal), kPaths);
    ReleaseStgMedium(&third);
    ReleaseStgMedium(&second);
    ReleaseStgMedium(&first);
    EXPECT_EQ(data->GetData(nullptr, &first), E_INVALIDARG);
    EXPECT_EQ(data->GetData(&format, nullptr), E_INVALIDARG);
}

TEST(HDropDataObject, OnlyHdropContentInGlobalMemoryIsOffered) {
    struct Case {
        const char* name;
        CLIPFORMAT format;
        DWORD aspect;
        DWORD tymed;
        HRESULT answer;
    };
    const Case cases[] = {
        {"the format", CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
        {"global memory among other media", CF_HDROP, DVASPECT_CONTENT,
         TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
        {"text", CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
        {"an icon aspect", CF_HDROP, DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC},
        {"a stream", CF_HDROP, DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_FORMATETC},
    };
    const auto data = data_object();
    for (const Case& c : cases) {
        FORMATETC format{c.format, nullptr, c.aspect, -1, c.tymed};
        EXPECT_EQ(data->QueryGetData(&format), c.answer) << c.name;
        STGMEDIUM medium{};
        const HRESULT got = data->GetData(&format, &medium);
        EXPECT_EQ(got, c.answer) << c.name;
        if (got == S_OK) ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(data->QueryGetData(nullptr), DV_E_FORMATETC);
}

TEST(HDropDataObject, EnumeratesTheOneFormatForReadingOnly) {
    const auto data = data_object();
    com_ptr<IEnumFORMATETC> formats;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.put()), S_OK);
    ASSERT_TRUE(formats);
    FORMATETC got[2]{};
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(2, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    const FORMATETC expected = hdrop_format();
    EXPECT_EQ(got[0].cfFormat, expected.cfFormat);
    EXPECT_EQ(got[0].ptd, nullptr);
    EXPECT_EQ(got[0].dwAspect, expected.dwAspect);
    EXPECT_EQ(got[0].lindex, expected.lindex);
    EXPECT_EQ(got[0].tymed, expected.tymed);

    com_ptr<IEnumFORMATETC> setting;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, setting.put()), E_NOTIMPL);
    EXPECT_FALSE(setting);
}

TEST(HDropDataObject, TheOtherSlotsRefuse) {
    const auto data = data_object();
    FORMATETC format = hdrop_format();
    FORMATETC canonical = format;
    DVTARGETDEVICE device{};
    canonical.ptd = &device;
    EXPECT_EQ(data->GetCanonicalFormatEtc(&format, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&format, nullptr), E_NOTIMPL);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetDataHere(&format, &medium), E_NOTIMPL);
    EXPECT_EQ(data->SetData(&format, &medium, FALSE), E_NOTIMPL);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&format, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
    com_ptr<IEnumSTATDATA> advises;
    EXPECT_EQ(data->EnumDAdvise(advises.put()), OLE_E_ADVISENOTSUPPORTED);
}

TEST(DragDropObjects, EachAnswersIUnknownAndItsOneInterface) {
    struct Case {
        const char* name;
        com_ptr<IUnknown> object;
        const IID* own;
        const IID* others[2];
    };
    const Case cases[] = {
        {"data object",
         com_ptr<IUnknown>::share(data_object().get()),
         &IID_IDataObject,
         {&IID_IDropSource, &IID_IDropTarget}},
        {"drop source",
         com_ptr<IUnknown>::share(make_com<DropSource>().get()),
         &IID_IDropSource,
         {&IID_IDataObject, &IID_IDropTarget}},
        {"drop target",
         com_ptr<IUnknown>::share(make_com<DropTarget>("main").get()),
         &IID_IDropTarget,
         {&IID_IDataObject, &IID_IDropSource}},
    };
    for (const Case& c : cases) {
        for (const IID* iid : {&IID_IUnknown, c.own}) {
            com_ptr<IUnknown> got;
            EXPECT_EQ(c.object->QueryInterface(*iid, reinterpret_cast<void**>(got.put())), S_OK)
                << c.name;
            EXPECT_TRUE(got) << c.name;
        }
        for (const IID* iid : c.others) {
            void* got = reinterpret_cast<void*>(1);
            EXPECT_EQ(c.object->QueryInterface(*iid, &got), E_NOINTERFACE) << c.name;
            EXPECT_EQ(got, nullptr) << c.name;
        }
        EXPECT_EQ(c.object->QueryInterface(*c.own, nullptr), E_POINTER) << c.name;
    }
}

TEST(DropTarget, AcceptsFilesAsACopyAndNothingElse) {
    const auto ours = data_object();
    const auto files = make_com<peer::OneFormatData>(CF_HDROP, std::vector<std::uint8_t>{0});
    const auto text =
        make_com<peer::OneFormatData>(CF_UNICODETEXT, std::vector<std::uint8_t>{0, 0});
    EXPECT_EQ(HDropDataObject::own(ours.get()), ours.get());
    EXPECT_EQ(HDropDataObject::own(files.get()), nullptr);
    EXPECT_EQ(HDropDataObject::own(nullptr), nullptr);

    struct Case {
        const char* name;
        IDataObject* data;
        DWORD effect;
    };
    const Case cases[] = {
        {"our own files", ours.get(), DROPEFFECT_COPY},
        {"someone else's files", files.get(), DROPEFFECT_COPY},
        {"text", text.get(), DROPEFFECT_NONE},
        {"nothing", nullptr, DROPEFFECT_NONE},
    };
    const auto target = make_com<DropTarget>("main");
    for (const Case& c : cases) {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        EXPECT_EQ(target->DragEnter(c.data, MK_LBUTTON, {1, 2}, &effect), S_OK) << c.name;
        EXPECT_EQ(effect, c.effect) << c.name;
        // Each move over the window keeps what the entry decided.
        for (DWORD offered : {DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_NONE)}) {
            effect = offered;
            EXPECT_EQ(target->DragOver(MK_LBUTTON, {3, 4}, &effect), S_OK) << c.name;
            EXPECT_EQ(effect, c.effect) << c.name;
        }
        EXPECT_EQ(target->DragLeave(), S_OK) << c.name;
    }
    EXPECT_EQ(files->asked, 1);
    EXPECT_EQ(text->asked, 1);
    EXPECT_EQ(target->DragEnter(files.get(), 0, {}, nullptr), E_INVALIDARG);
    EXPECT_EQ(target->DragOver(0, {}, nullptr), E_INVALIDARG);
}

TEST(DropTarget, ADropWithoutReadableFilesTakesNothing) {
    const auto target = make_com<DropTarget>("main");
    const auto text =
        make_com<peer::OneFormatData>(CF_UNICODETEXT, std::vector<std::uint8_t>{0, 0});
    for (IDataObject* data : {static_cast<IDataObject*>(text.get()), (IDataObject*)nullptr}) {
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(target->Drop(data, 0, {}, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    }
}

// Another program's list whose names start past its block is still a drop
// of files (of none), read without touching memory outside the block.
TEST(DropTarget, AFileListPointingPastItsBlockIsADropOfNoFiles) {
    const auto target = make_com<DropTarget>("main");
    std::vector<std::uint8_t> block(20, 0);
    block[3] = 0x7f; // the names start 2 GB on
    block[16] = 1;
    block.insert(block.end(), {'C', 0, ':', 0, 0, 0, 0, 0});
    const auto files = make_com<peer::OneFormatData>(CF_HDROP, block);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(files.get(), MK_LBUTTON, {}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    effect = DROPEFFECT_NONE;
    EXPECT_EQ(target->Drop(files.get(), 0, {}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
}

TEST(DropSource, EscCancelsAReleasedButtonDropsTheCursorIsTheSystemsOwn) {
    ASSERT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "the left button is held";
    ASSERT_FALSE(GetAsyncKeyState(VK_ESCAPE) & 0x8000) << "Esc is held";
    const auto source = make_com<DropSource>();
    // OLE's key state says the button is held; the live state decides.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(TRUE, 0), DRAGDROP_S_CANCEL);
    for (DWORD effect : {DWORD(DROPEFFECT_NONE), DWORD(DROPEFFECT_COPY), DWORD(DROPEFFECT_COPY)})
        EXPECT_EQ(source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS);
}

} // namespace
} // namespace zelkor::drag_drop
