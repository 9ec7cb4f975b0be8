/*
 * Handlers for the try and install requests. Each reads the request body, refuses to start work
 * while the session is ending, hands the project's current manifest and folder to the session's
 * TryInstall, and answers with its status as JSON.
 */
#include "studio/try_install_api.h"

#include "studio/music_api.h"
#include "studio/session.h"

namespace lf::studio {

namespace {

ApiResponse Answer(const Json& body, int status = 200) { return {status, "application/json", WriteJson(body)}; }

void RefuseWhileEnding(Session& s) {
  if (s.ending()) throw StudioError(409, "The studio is ending: start it again first.");
}

}  // namespace

ApiResponse PostTry(Session& s, const ApiRequest& r) {
  RequestObject(r);
  RefuseWhileEnding(s);
  const Project::State state = s.project().Current();
  s.try_install().StartTry(state.manifest, s.project().folder(), s.project().manifest_name());
  // 202: the build goes on in the background, and the page follows it through the status.
  return Answer(s.try_install().Status(), 202);
}

ApiResponse PostTryStop(Session& s, const ApiRequest& r) {
  RequestObject(r);
  // Stopping is allowed even while the studio is ending.
  s.try_install().StopTry();
  return Answer(s.try_install().Status());
}

ApiResponse PostInstall(Session& s, const ApiRequest& r) {
  const Json body = RequestObject(r);
  // Install changes the user's own screen saver: only when the page asked
  // the person and they said yes.
  const Json* confirm = body.Find("confirm");
  // Only the boolean true passes; a string "true" or the number 1 is refused with 400.
  if (confirm == nullptr || !confirm->is_bool() || !confirm->as_bool())
    throw StudioError(400, "Installing changes your screen saver: it needs your confirmation (\"confirm\": true).");
  RefuseWhileEnding(s);
  const Project::State state = s.project().Current();
  s.try_install().StartInstall(state.manifest, s.project().folder(), s.project().manifest_name(),
                               s.try_install().places());
  return Answer(s.try_install().Status(), 202);
}

ApiResponse GetInstall(Session& s, const ApiRequest&) {
  Json answer = s.try_install().Status();
  Json plan = Json::Array();
  try {
    const std::string file = TryInstall::SaverFileName(s.project().Current().manifest, s.project().manifest_name());
    for (const auto& step : InstallPlan(s.try_install().places(), file)) plan.Push(Json(step));
  } catch (const StudioError& e) {
    plan.Push(Json(std::string("Install cannot be done here: ") + e.what()));
  }
  answer.Set("plan", std::move(plan));
  return Answer(answer);
}

}  // namespace lf::studio
