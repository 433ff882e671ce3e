#pragma once
// A tag of a device or group: its register kind and address on the device,
// data type and bit mask, its Modbus server register, description, history
// choice and scaling. OK checks the name and device address against the
// owner's other tags and claims a free Modbus server address.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/tag_scaling.h"

namespace velmora::tool {

class CGroupNode;
class CMaskBitCombo;
class CTagItem;

class CDlgTag : public wxDialog {
public:
    // A new tag for the owner, with the values last entered for its driver.
    CDlgTag(wxWindow* parent, CGroupNode& owner);
    // An existing tag of the owner.
    CDlgTag(wxWindow* parent, CGroupNode& owner, CTagItem& tag);

    // What OK does; false (after saying why) when the values are refused.
    bool TakeValues();
    // The tag made by OK for a new tag: owner set, not yet in the owner's list.
    std::unique_ptr<CTagItem> TakeNewTag() { return std::move(m_created); }

    const CTagScaling& Scaling() const { return m_scaling; }
    // The data type the dialog holds now: the selected entry, else the tag's own.
    int CurrentDataType() const;

private:
    void Build();
    // The address (and bit) offered a new tag after the one entered last.
    void ProposeAddress(CTagItem& proposed) const;
    void ApplyDataTypeRule();
    void ApplyMaskRule();
    void ShowScaling(bool on);
    void SwitchScalingOff();
    void OnScalingSetting();
    void OnOk(wxCommandEvent& event);
    // Another tag of the owner's list answering the test.
    template <class Test>
    const CTagItem* OtherTagMatching(Test&& test) const;
    // Refuses an address that another tag of the owner reads with the same register kind.
    bool CheckAddressUnique(int registerId, const std::string& address);

    CGroupNode& m_owner;
    CTagItem* m_tag = nullptr;
    std::unique_ptr<CTagItem> m_created;
    std::string m_section;
    int m_registerId = 0;
    int m_dataType = 0;
    uint32_t m_mask = 0;
    CTagScaling m_scaling;

    wxTextCtrl* m_name = nullptr;
    wxChoice* m_register = nullptr;
    wxTextCtrl* m_address = nullptr;
    wxChoice* m_dataTypes = nullptr;
    wxChoice* m_modbusType = nullptr;
    wxTextCtrl* m_modbusAddr = nullptr;
    wxCheckBox* m_maskEnable = nullptr;
    wxStaticText* m_bitsLabel = nullptr;
    CMaskBitCombo* m_bits = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxCheckBox* m_scalingEnable = nullptr;
    wxStaticText* m_summary = nullptr;
    wxButton* m_setting = nullptr;
    wxChoice* m_history = nullptr;
};

}  // namespace velmora::tool
