#pragma once
// The bodies of every procedure, one namespace per router. The table in
// tabela.cpp says who may call each one; a body holds only its own rule.
#include "rotas/contexto.hpp"

namespace lavrinox {

namespace auth {
Resultado me(Chamada &c);
Resultado login(Chamada &c);
Resultado registrar(Chamada &c);
Resultado refresh(Chamada &c);
Resultado switchOrg(Chamada &c);
Resultado requestPasswordReset(Chamada &c);
Resultado resetPassword(Chamada &c);
Resultado updateProfile(Chamada &c);
Resultado changePassword(Chamada &c);
} // namespace auth

namespace org {
Resultado getConfig(Chamada &c);
Resultado setConfig(Chamada &c);
Resultado getBranding(Chamada &c);
Resultado setBranding(Chamada &c);
Resultado rename(Chamada &c);
Resultado members(Chamada &c);
Resultado createMember(Chamada &c);
Resultado resetMemberPassword(Chamada &c);
Resultado updateMemberRole(Chamada &c);
Resultado removeMember(Chamada &c);
Resultado carteiraGet(Chamada &c);
Resultado carteiraSet(Chamada &c);
Resultado setTecnico(Chamada &c);
} // namespace org

namespace producers {
Resultado list(Chamada &c);
Resultado create(Chamada &c);
Resultado update(Chamada &c);
Resultado remove(Chamada &c);
} // namespace producers

namespace farms {
Resultado list(Chamada &c);
Resultado create(Chamada &c);
Resultado update(Chamada &c);
Resultado remove(Chamada &c);
} // namespace farms

namespace fields {
Resultado list(Chamada &c);
Resultado get(Chamada &c);
Resultado create(Chamada &c);
Resultado update(Chamada &c);
Resultado remove(Chamada &c);
} // namespace fields

namespace zones {
Resultado list(Chamada &c);
Resultado get(Chamada &c);
Resultado create(Chamada &c);
Resultado update(Chamada &c);
Resultado remove(Chamada &c);
} // namespace zones

namespace analyses {
Resultado listAll(Chamada &c);
Resultado get(Chamada &c);
Resultado save(Chamada &c);
Resultado assinar(Chamada &c);
Resultado reabrir(Chamada &c);
Resultado remove(Chamada &c);
Resultado historico(Chamada &c);
} // namespace analyses

namespace programacao {
Resultado list(Chamada &c);
Resultado responsaveis(Chamada &c);
Resultado create(Chamada &c);
Resultado remove(Chamada &c);
} // namespace programacao

// Satellite imagery: `monitoring.serie`, `monitoring.imagem` and `zones.ndviComposite`.
namespace satelite {
Resultado serie(Chamada &c);
Resultado imagem(Chamada &c);
Resultado ndviComposite(Chamada &c);
} // namespace satelite

namespace platform {
Resultado metricas(Chamada &c);
Resultado graficos(Chamada &c);
Resultado usuarios(Chamada &c);
Resultado setDisabled(Chamada &c);
Resultado setAdmin(Chamada &c);
Resultado resetPassword(Chamada &c);
Resultado organizacoes(Chamada &c);
Resultado setOrgTipo(Chamada &c);
} // namespace platform

} // namespace lavrinox
