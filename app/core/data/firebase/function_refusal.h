#pragma once

// A refusal a callable function answers with: its HTTP status, the callable status and the
// message staff see. Thrown inside a function, turned into the answer where it is served.

#include "core/data/firebase/function_endpoint.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quorvel::cloud {

struct FunctionRefusal {
  int status;
  const char* callableStatus;
  std::string message;

  static FunctionRefusal invalidArgument(std::string message) { return {400, "INVALID_ARGUMENT", std::move(message)}; }
  static FunctionRefusal permissionDenied(std::string message) { return {403, "PERMISSION_DENIED", std::move(message)}; }
  static FunctionRefusal failedPrecondition(std::string message) {
    return {400, "FAILED_PRECONDITION", std::move(message)};
  }
  static FunctionRefusal notFound(std::string message) { return {404, "NOT_FOUND", std::move(message)}; }
  static FunctionRefusal deadlineExceeded(std::string message) { return {504, "DEADLINE_EXCEEDED", std::move(message)}; }
};

// {"error": {"message", "status"}} with the refusal's HTTP status.
FunctionResponse refusalAnswer(const FunctionRefusal& refusal);
// 200 {"result": result}.
FunctionResponse resultAnswer(const nlohmann::json& result);

}  // namespace quorvel::cloud
