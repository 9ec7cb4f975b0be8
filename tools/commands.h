#pragma once
// The subcommands of the `lumaframer` command. Each takes the arguments that
// follow its name and returns the process exit code.

#include <string>
#include <vector>

namespace lf::tools {

using Args = std::vector<std::string>;

int RunPack(const Args& args);
int RunInspect(const Args& args);
int RunExtract(const Args& args);
int RunRender(const Args& args);
int RunStudio(const Args& args);
int RunPlay(const Args& args);  // Linux only

}  // namespace lf::tools
