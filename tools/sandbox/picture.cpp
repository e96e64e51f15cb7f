// The scenario's picture as SVG: the route guide's when the scenario is about routes, else
// the cameras'.
#include "tools/sandbox/picture_drawing.h"
#include "tools/sandbox/report.h"

namespace sandbox {

std::string PictureSvg(const ScenarioRun& run) {
    return run.scenario->wantsRoutePicture() ? drawing::RoutePicture(run)
                                             : drawing::CameraPicture(run);
}

}  // namespace sandbox
