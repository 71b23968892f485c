#pragma once
// The AR dataset loader. 0.1 seconds after the AR scene starts it loads the package's dataset
// (DataRoot/ARName/ARName.xml) from its absolute path, activates it and takes up every target
// the activation brought (the objects named "New Game Object"): named after its trackable, with
// the found/lost handler and the turn-off marker, moved out of sight, given a copy of `ARMovie`
// as its media surface, placed under `VideoTargetRoot` or `AudioTargetRoot`, and its surface's
// controller told the page's name and kind. Every new first touch asks for continuous autofocus.

#include <string>
#include <string_view>
#include <vector>

#include "content/TargetKind.h"
#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ScreenObject.h"
#include "platform/nodes/ImageTracker.h"

namespace brisklet {

class DynamicDataSetLoader : public ComponentOf<DynamicDataSetLoader> {
public:
    static constexpr std::string_view kTypeName = "DynamicDataSetLoader";
    static constexpr Vec3 kOutOfSight{99999, 99999, 99999};  // where taken-up targets are put

    std::string dataSetName;  // shown in two failure lines; empty unless the scene sets it
    std::string externalPath;
    std::vector<Ref<ScreenObject>> ARTargetsObj;
    Ref<ScreenObject> ARCamera;
    Ref<ScreenObject> VideoTargetRoot;
    Ref<ScreenObject> AudioTargetRoot;
    Ref<ScreenObject> ARMovie;
    std::string PackageName;
    DataSetId dataSet;  // of the last load, kept when its load failed

    void onStart() override;  // starts the load routine
    void onFrame() override;  // tap-to-focus
    void fields(Fields& f) override;

    void StartLoadAR(std::string fileName);  // DataRoot/PackageName/fileName, then LoadDataSet
    void LoadDataSet();
    // Tears the datasets and target objects down; finds the image targets itself.
    void UnLoadDataSet(const std::vector<Ref<TrackedTarget>>& imageTargets = {});

private:
    Routine startLoad();
    void takeUp(TrackedTarget& target);
    ImageTracker& tracker() const;
};

}  // namespace brisklet
